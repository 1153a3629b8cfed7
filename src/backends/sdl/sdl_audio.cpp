#include "backends/sdl/sdl_audio.hpp"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>

namespace tr::platform::sdl {
namespace {

class MixerSound : public Sound {
 public:
  MixerSound(std::string path, Mix_Chunk* chunk, double durationMs)
      : Sound(std::move(path)), chunk_(chunk), durationMs_(durationMs) {}
  ~MixerSound() override { Mix_FreeChunk(chunk_); }
  double durationMs() const override { return durationMs_; }
  Mix_Chunk* chunk() const { return chunk_; }

 private:
  Mix_Chunk* chunk_;
  double durationMs_;
};

// Where the mixer's audio thread finds the live MixerAudio (its callback has no user pointer).
struct CallbackTarget {
  std::mutex mutex;
  MixerAudio* audio = nullptr;
};
CallbackTarget& callbackTarget() {
  static CallbackTarget target;
  return target;
}

int mixerVolume(double v) { return static_cast<int>(std::lround(std::clamp(v, 0.0, 1.0) * MIX_MAX_VOLUME)); }

}  // namespace

std::shared_future<MixerAudio::OpenedDevice> MixerAudio::alreadyOpened(OpenedDevice device) {
  std::promise<OpenedDevice> opened;
  opened.set_value(std::move(device));
  return opened.get_future().share();
}

std::unique_ptr<MixerAudio> MixerAudio::create(std::unique_ptr<MixerDevice> device, std::string* error) {
  std::string reason = device ? std::string() : "no sound device";
  return create(alreadyOpened({std::move(device), std::move(reason)}), error);
}

std::unique_ptr<MixerAudio> MixerAudio::create(std::shared_future<OpenedDevice> opening, std::string* error) {
  CallbackTarget& target = callbackTarget();
  std::unique_ptr<MixerAudio> audio(new MixerAudio(std::move(opening)));
  {
    // Never hold this lock while calling the mixer: its audio thread takes them the other way round.
    std::lock_guard<std::mutex> lock(target.mutex);
    if (target.audio) {
      if (error) *error = "another mixer audio is already open";
      return nullptr;
    }
    target.audio = audio.get();
  }
  audio->owner_ = true;
  return audio;
}

MixerAudio::MixerAudio(std::shared_future<OpenedDevice> opening)
    : opening_(std::move(opening)),
      eventThread_(std::this_thread::get_id()),
      playing_(kChannels),
      volumes_(kChannels, 1.0) {}

bool MixerAudio::open() const {
  std::call_once(opened_, [this] {
    const OpenedDevice& opened = opening_.get();
    if (!opened.device) {
      SDL_Log("no sound (%s)", opened.error.c_str());
    } else {
      if (!opened.device->fallbackReason().empty())
        SDL_Log("no sound device (%s): playing on the dummy driver", opened.device->fallbackReason().c_str());
      Mix_AllocateChannels(kChannels);
      Mix_ChannelFinished(&MixerAudio::onChannelFinished);
    }
    // Volumes set while the device was opening; from here on setVolume applies its own.
    std::lock_guard<std::mutex> lock(volumesMutex_);
    if (opened.device) {
      for (int ch = 0; ch < kChannels; ++ch) Mix_Volume(ch, mixerVolume(volumes_[ch]));
      Mix_MasterVolume(mixerVolume(master_));
    }
    device_ = opened.device;
    settled_ = true;
  });
  return device_ != nullptr;
}

bool MixerAudio::openNow() const {
  if (settled_) return device_ != nullptr;
  if (opening_.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return false;
  return open();
}

MixerAudio::~MixerAudio() {
  if (!owner_) return;  // one refused as a second mixer: the live one's channels are not its own
  open();               // a device still opening is waited for, and closed below
  if (device_) {
    Mix_HaltChannel(-1);
    Mix_ChannelFinished(nullptr);
  }
  {
    CallbackTarget& target = callbackTarget();
    std::lock_guard<std::mutex> lock(target.mutex);
    target.audio = nullptr;
  }
  playing_.clear();  // frees the chunks while the mixer is still open
  device_.reset();
  opening_ = {};
}

void MixerAudio::onChannelFinished(int channel) {
  // Audio thread (or inside Mix_HaltChannel on the event thread): note it, nothing more.
  CallbackTarget& target = callbackTarget();
  std::lock_guard<std::mutex> lock(target.mutex);
  MixerAudio* self = target.audio;
  if (!self) return;
  std::lock_guard<std::mutex> queueLock(self->finishedMutex_);
  self->finished_.push_back({channel, std::this_thread::get_id() == self->eventThread_});
}

std::shared_ptr<Sound> MixerAudio::load(const std::string& path, std::string* error) {
  if (!open()) {
    if (error) *error = "no sound device for " + path;
    return nullptr;
  }
  Mix_Chunk* chunk = device_->loadChunk(path, error);
  if (!chunk) return nullptr;
  return std::make_shared<MixerSound>(path, chunk, device_->chunkDurationMs(*chunk));
}

int MixerAudio::play(const std::shared_ptr<Sound>& sound, PlayOptions options) {
  auto* mixerSound = dynamic_cast<MixerSound*>(sound.get());
  if (!mixerSound || !open()) return 0;
  int ticks = -1;
  bool cutShort = false;
  if (options.durationMs) {
    // The mixer reads 0 as "no limit": the shortest limit it has is 1 ms.
    ticks = std::max(1, static_cast<int>(std::lround(*options.durationMs)));
    cutShort = *options.durationMs < sound->durationMs();
  }
  int wanted = -1;
  if (options.volume) {
    // Only this thread starts sounds, so the channel found free stays free until the play below.
    wanted = Mix_GroupAvailable(-1);
    if (wanted < 0 || wanted >= kChannels) return 0;
    setVolume(wanted + 1, *options.volume);
  }
  const int ch = Mix_PlayChannelTimed(wanted, mixerSound->chunk(), 0, ticks);
  if (ch < 0 || ch >= kChannels) return 0;
  // Any finish the mixer reports for this play is read on this thread later, so queueing it now
  // cannot miss it.
  playing_[ch].push_back({sound, std::move(options.onComplete), cutShort});
  if (onPlay) onPlay(*sound, volumes_[ch] * master_);
  return ch + 1;
}

void MixerAudio::stop(int channel) {
  if (!openNow()) return;  // nothing plays before the device is open
  if (channel == 0) {
    Mix_HaltChannel(-1);
  } else if (validChannel(channel)) {
    Mix_HaltChannel(channel - 1);
  }
}

void MixerAudio::fadeOut(int channel, double ms) {
  if (!openNow()) return;
  const int fadeMs = std::max(1, static_cast<int>(std::lround(ms)));
  for (int ch = 1; ch <= kChannels; ++ch) {
    if (channel != 0 && ch != channel) continue;
    if (!Mix_Playing(ch - 1) || playing_[ch - 1].empty()) continue;
    playing_[ch - 1].back().interrupted = true;
    Mix_FadeOutChannel(ch - 1, fadeMs);
  }
}

void MixerAudio::setVolume(int channel, double volume) {
  volume = std::clamp(volume, 0.0, 1.0);
  std::lock_guard<std::mutex> lock(volumesMutex_);
  const bool applied = settled_ && device_;  // else the opening applies it
  if (channel == 0) {
    master_ = volume;
    if (applied) Mix_MasterVolume(mixerVolume(volume));
  } else if (validChannel(channel)) {
    volumes_[channel - 1] = volume;
    if (applied) Mix_Volume(channel - 1, mixerVolume(volume));
  }
}

double MixerAudio::volume(int channel) const {
  std::lock_guard<std::mutex> lock(volumesMutex_);
  if (channel == 0) return master_;
  return validChannel(channel) ? volumes_[channel - 1] : 0;
}

bool MixerAudio::isPlaying(int channel) const {
  if (!openNow()) return false;
  if (channel == 0) return Mix_Playing(-1) > 0;
  return validChannel(channel) && Mix_Playing(channel - 1) != 0;
}

void MixerAudio::deliverCompletions() {
  std::vector<Finished> finished;
  {
    std::lock_guard<std::mutex> lock(finishedMutex_);
    finished.swap(finished_);
  }
  for (const Finished& f : finished) {
    if (f.channel < 0 || f.channel >= kChannels || playing_[f.channel].empty()) continue;
    Playing done = std::move(playing_[f.channel].front());
    playing_[f.channel].pop_front();
    const bool completed = !f.haltedByEventThread && !done.interrupted;
    if (done.onComplete) done.onComplete(completed);
  }
}

}  // namespace tr::platform::sdl
