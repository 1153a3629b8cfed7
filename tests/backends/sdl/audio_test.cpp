// Sound completion semantics: recorded audio on virtual time (headless), and the real mixer's
// hand-off from its audio thread (on SDL's dummy driver when there is no sound card).
#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <future>
#include <optional>
#include <sstream>

#include "backends/sdl/mixer_device.hpp"
#include "backends/sdl/sdl_audio.hpp"
#include "platform/backend.hpp"
#include "test_support.hpp"

namespace tr::platform {
namespace {

using sdl::testing::TempDir;
using sdl::testing::writeSilentMp3;
using sdl::testing::writeWav;

class RecordedSound : public ::testing::Test {
 protected:
  void SetUp() override {
    BackendOptions options;
    std::string error;
    backend = makeHeadlessBackend(options, &error);
    ASSERT_TRUE(backend) << error;
    writeWav(dir.file("one_second.wav"), 1000);
    sound = audio().load(dir.file("one_second.wav"), &error);
    ASSERT_TRUE(sound) << error;
  }
  Audio& audio() { return backend->audio(); }

  // Plays the sound and records what its completion says.
  int play(std::optional<bool>* result, std::optional<double> limitMs = std::nullopt) {
    PlayOptions options;
    options.durationMs = limitMs;
    options.onComplete = [result](bool completed) { *result = completed; };
    return audio().play(sound, options);
  }
  void advance(double ms) {
    audio().advanceMs(ms);
    audio().deliverCompletions();
  }

  TempDir dir;
  std::unique_ptr<Backend> backend;
  std::shared_ptr<Sound> sound;
};

TEST_F(RecordedSound, DurationsComeFromTheFiles) {
  EXPECT_NEAR(sound->durationMs(), 1000, 1);
  EXPECT_EQ(sound->path(), dir.file("one_second.wav"));
  writeWav(dir.file("short.wav"), 250, 44100);
  std::string error;
  auto shortSound = audio().load(dir.file("short.wav"), &error);
  ASSERT_TRUE(shortSound) << error;
  EXPECT_NEAR(shortSound->durationMs(), 250, 1);
  // 38 frames of 1152 samples at 44.1 kHz: about 993 ms.
  writeSilentMp3(dir.file("silence.mp3"), 38);
  auto mp3 = audio().load(dir.file("silence.mp3"), &error);
  ASSERT_TRUE(mp3) << error;
  EXPECT_NEAR(mp3->durationMs(), 38 * 1152 * 1000.0 / 44100, 2);
}

TEST_F(RecordedSound, CompletionSaysHowTheSoundEnded) {
  struct Case {
    const char* name;
    std::optional<double> limitMs;
    std::function<void(Audio&, int channel)> action;  // at 200 ms
    double endsAtMs;
    bool completed;
  };
  const std::vector<Case> cases = {
      {"played to its end", std::nullopt, [](Audio&, int) {}, 1000, true},
      {"stopped", std::nullopt, [](Audio& a, int ch) { a.stop(ch); }, 200, false},
      {"stopped with every channel", std::nullopt, [](Audio& a, int) { a.stop(0); }, 200, false},
      {"faded out", std::nullopt, [](Audio& a, int ch) { a.fadeOut(ch, 300); }, 500, false},
      {"fade longer than the rest", std::nullopt, [](Audio& a, int ch) { a.fadeOut(ch, 5000); }, 1000, false},
      {"cut short by its limit", 400.0, [](Audio&, int) {}, 400, false},
      {"limit beyond its length", 3000.0, [](Audio&, int) {}, 1000, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::optional<bool> result;
    const int ch = play(&result, c.limitMs);
    ASSERT_GE(ch, 1);
    EXPECT_TRUE(audio().isPlaying(ch));
    advance(200);
    c.action(audio(), ch);
    const double before = c.endsAtMs - 200 - 1;
    if (before > 0) {
      advance(before);
      EXPECT_FALSE(result.has_value());
      EXPECT_TRUE(audio().isPlaying(ch));
    }
    advance(c.endsAtMs - 200 - std::max(before, 0.0));
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(*result, c.completed);
    EXPECT_FALSE(audio().isPlaying(ch));
  }
}

TEST_F(RecordedSound, CompletionWaitsForDelivery) {
  std::optional<bool> result;
  play(&result);
  audio().advanceMs(1500);
  EXPECT_FALSE(result.has_value());  // only deliverCompletions calls back, on the event thread
  audio().deliverCompletions();
  EXPECT_EQ(result, std::optional<bool>(true));
}

TEST_F(RecordedSound, ChannelsVolumesAndThePlayHook) {
  std::vector<std::pair<std::string, double>> played;
  audio().onPlay = [&](const Sound& s, double volume) { played.emplace_back(s.path(), volume); };
  audio().setVolume(0, 0.5);
  audio().setVolume(2, 0.6);
  EXPECT_DOUBLE_EQ(audio().volume(0), 0.5);
  EXPECT_DOUBLE_EQ(audio().volume(2), 0.6);
  EXPECT_DOUBLE_EQ(audio().volume(3), 1.0);
  EXPECT_EQ(audio().play(sound), 1);
  EXPECT_EQ(audio().play(sound), 2);
  ASSERT_EQ(played.size(), 2u);
  EXPECT_EQ(played[0].first, sound->path());
  EXPECT_DOUBLE_EQ(played[0].second, 0.5);
  EXPECT_DOUBLE_EQ(played[1].second, 0.3);

  for (int i = 2; i < audio().channelCount(); ++i) EXPECT_GE(audio().play(sound), 1);
  EXPECT_EQ(audio().play(sound), 0);  // every channel busy
  EXPECT_EQ(audio().play(nullptr), 0);
  advance(1000);
  EXPECT_EQ(audio().play(sound), 1);  // free again
}

TEST_F(RecordedSound, PlayCanSetTheChannelsVolumeFirst) {
  std::vector<double> played;
  audio().onPlay = [&](const Sound&, double volume) { played.push_back(volume); };
  audio().setVolume(0, 0.5);
  PlayOptions quiet;
  quiet.volume = 0.2;
  const int ch = audio().play(sound, quiet);
  ASSERT_EQ(ch, 1);
  EXPECT_DOUBLE_EQ(audio().volume(ch), 0.2);
  EXPECT_EQ(audio().play(sound), 2);  // other channels keep their own volume
  EXPECT_EQ(played, (std::vector<double>{0.1, 0.5}));
}

TEST_F(RecordedSound, CompletionMayPlayAgain) {
  int plays = 0;
  std::function<void(bool)> again = [&](bool) {
    if (++plays < 3) audio().play(sound, PlayOptions{std::nullopt, again});
  };
  audio().play(sound, PlayOptions{std::nullopt, again});
  for (int i = 0; i < 4; ++i) advance(1000);
  EXPECT_EQ(plays, 3);
}

TEST_F(RecordedSound, MissingOrBrokenSoundIsAnError) {
  std::string error;
  EXPECT_EQ(audio().load(dir.file("absent.wav"), &error), nullptr);
  EXPECT_NE(error.find("absent.wav"), std::string::npos) << error;
  std::ofstream(dir.file("junk.mp3")) << "not a sound at all";
  error.clear();
  EXPECT_EQ(audio().load(dir.file("junk.mp3"), &error), nullptr);
  EXPECT_NE(error.find("junk.mp3"), std::string::npos) << error;
}

// What a fresh process prints on standard error while it runs `body`.
std::string standardErrorOf(const std::function<void()>& body) {
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) return "no pipe";
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(pipeEnds[1], STDERR_FILENO);
    close(pipeEnds[0]);
    body();
    std::fflush(stderr);
    _exit(0);
  }
  close(pipeEnds[1]);
  std::string text;
  char buf[1024];
  for (ssize_t n; (n = read(pipeEnds[0], buf, sizeof buf)) > 0;)
    text.append(buf, static_cast<std::size_t>(n));
  close(pipeEnds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  return text;
}

// Trying the sound drivers prints nothing of its own (libasound would print five lines on a
// machine without a sound card); a window that falls back to silent play says so in one line.
TEST(AudioProbe, TryingTheDriversIsQuiet) {
  EXPECT_EQ(standardErrorOf([] {
              std::string error;
              auto device = sdl::MixerDevice::open(false, &error);
            }),
            "");
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no DISPLAY for the window";
  const std::string said = standardErrorOf([] {
    BackendOptions options;
    options.pixelWidth = 90;
    options.pixelHeight = 160;
    auto backend = makeSdlBackend(options);
  });
  std::istringstream lines(said);
  int count = 0;
  for (std::string line; std::getline(lines, line);) ++count;
  EXPECT_LE(count, 1) << said;
}

// The real mixer. Without a sound card it falls back to SDL's dummy driver, which still runs the
// mixer's audio thread in real time.
class MixerSound : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    auto device = sdl::MixerDevice::open(false, &error);
    ASSERT_TRUE(device) << error;
    audio = sdl::MixerAudio::create(std::move(device), &error);
    ASSERT_TRUE(audio) << error;
    writeWav(dir.file("short.wav"), 40);
    sound = audio->load(dir.file("short.wav"), &error);
    ASSERT_TRUE(sound) << error;
  }
  // Delivers completions until `done` or two seconds of real time (the mixer's thread is real).
  void deliverUntil(const std::function<bool()>& done) {
    const Uint64 start = SDL_GetTicks64();
    while (!done() && SDL_GetTicks64() - start < 2000) {
      audio->deliverCompletions();
      if (!done()) SDL_Delay(2);
    }
  }
  TempDir dir;
  std::unique_ptr<sdl::MixerAudio> audio;
  std::shared_ptr<Sound> sound;
};

TEST_F(MixerSound, NaturalEndCompletesOnTheEventThread) {
  EXPECT_NEAR(sound->durationMs(), 40, 1);
  std::optional<bool> result;
  std::thread::id calledOn;
  const int ch = audio->play(sound, PlayOptions{std::nullopt, [&](bool c) {
                                                  result = c;
                                                  calledOn = std::this_thread::get_id();
                                                }});
  ASSERT_GE(ch, 1);
  deliverUntil([&] { return result.has_value(); });
  ASSERT_TRUE(result.has_value());
  EXPECT_TRUE(*result);
  EXPECT_EQ(calledOn, std::this_thread::get_id());
}

TEST_F(MixerSound, StopAndFadeAreNotCompletions) {
  writeWav(dir.file("long.wav"), 5000);
  auto longSound = audio->load(dir.file("long.wav"));
  ASSERT_TRUE(longSound);
  std::optional<bool> stopped, faded, limited;
  const int a = audio->play(longSound, PlayOptions{std::nullopt, [&](bool c) { stopped = c; }});
  const int b = audio->play(longSound, PlayOptions{std::nullopt, [&](bool c) { faded = c; }});
  audio->play(longSound, PlayOptions{30.0, [&](bool c) { limited = c; }});
  EXPECT_TRUE(audio->isPlaying(a));
  audio->stop(a);
  audio->fadeOut(b, 20);
  deliverUntil([&] { return stopped && faded && limited; });
  EXPECT_EQ(stopped, std::optional<bool>(false));
  EXPECT_EQ(faded, std::optional<bool>(false));
  EXPECT_EQ(limited, std::optional<bool>(false));
}

TEST_F(MixerSound, PlayCanSetTheChannelsVolumeFirst) {
  double reported = -1;
  audio->onPlay = [&](const Sound&, double volume) { reported = volume; };
  PlayOptions quiet;
  quiet.volume = 0.35;
  const int ch = audio->play(sound, quiet);
  ASSERT_GE(ch, 1);
  EXPECT_DOUBLE_EQ(audio->volume(ch), 0.35);
  EXPECT_EQ(Mix_Volume(ch - 1, -1), static_cast<int>(std::lround(0.35 * MIX_MAX_VOLUME)));
  EXPECT_DOUBLE_EQ(reported, 0.35);
}

TEST_F(MixerSound, VolumesAndOnlyOneMixerAtATime) {
  audio->setVolume(0, 0.25);
  audio->setVolume(3, 0.5);
  EXPECT_DOUBLE_EQ(audio->volume(0), 0.25);
  EXPECT_DOUBLE_EQ(audio->volume(3), 0.5);
  std::string error;
  auto second = sdl::MixerAudio::create(sdl::MixerDevice::open(false, &error), &error);
  EXPECT_EQ(second, nullptr);
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(Mix_MasterVolume(-1), MIX_MAX_VOLUME / 4);  // the refused one left the live mixer alone
  EXPECT_EQ(audio->load(dir.file("absent.wav"), &error), nullptr);
}

// The device still opening when the game starts: nothing waits for it but loading and playing a
// sound; what was set meanwhile applies once it is open; a sound loaded on another thread plays.
TEST(MixerOpening, OnlyLoadingAndPlayingWaitForTheDevice) {
  TempDir dir;
  writeWav(dir.file("short.wav"), 40);
  std::promise<sdl::MixerAudio::OpenedDevice> device;
  std::string error;
  auto audio = sdl::MixerAudio::create(device.get_future().share(), &error);
  ASSERT_TRUE(audio) << error;
  audio->setVolume(0, 0.5);
  audio->setVolume(2, 0.25);
  EXPECT_DOUBLE_EQ(audio->volume(2), 0.25);
  EXPECT_FALSE(audio->isPlaying(0));
  audio->stop(0);
  audio->fadeOut(0, 100);
  audio->deliverCompletions();
  // A loader on a worker waits for the device, which opens meanwhile.
  auto loaded = std::async(std::launch::async, [&audio, &dir] { return audio->load(dir.file("short.wav")); });
  device.set_value({sdl::MixerDevice::open(false, &error), ""});
  const std::shared_ptr<Sound> sound = loaded.get();
  ASSERT_TRUE(sound);
  EXPECT_EQ(Mix_MasterVolume(-1), MIX_MAX_VOLUME / 2);
  EXPECT_EQ(Mix_Volume(1, -1), MIX_MAX_VOLUME / 4);
  EXPECT_EQ(Mix_Volume(0, -1), MIX_MAX_VOLUME);
  audio->setVolume(2, 1);  // open now: at once
  EXPECT_EQ(Mix_Volume(1, -1), MIX_MAX_VOLUME);
  EXPECT_GE(audio->play(sound), 1);
}

TEST(MixerOpening, WithoutADeviceNothingPlaysAndNothingBreaks) {
  TempDir dir;
  writeWav(dir.file("short.wav"), 40);
  std::promise<sdl::MixerAudio::OpenedDevice> device;
  device.set_value({nullptr, "no audio at all"});
  std::string error;
  auto audio = sdl::MixerAudio::create(device.get_future().share(), &error);
  ASSERT_TRUE(audio) << error;
  EXPECT_EQ(audio->load(dir.file("short.wav"), &error), nullptr);
  EXPECT_FALSE(error.empty());
  audio->setVolume(0, 0.5);
  EXPECT_DOUBLE_EQ(audio->volume(0), 0.5);
  EXPECT_FALSE(audio->isPlaying(0));
  audio->stop(0);
  audio->deliverCompletions();
}

}  // namespace
}  // namespace tr::platform
