#include "backends/sdl/mixer_device.hpp"

#include <SDL.h>
#ifndef __EMSCRIPTEN__
#include <dlfcn.h>
#endif

#include <filesystem>

namespace tr::platform::sdl {
namespace {

constexpr int kFrequency = 44100;
constexpr int kChunkBytes = 1024;

#ifndef __EMSCRIPTEN__  // a browser has no ALSA
extern "C" void ignoreAlsaError(const char*, int, const char*, int, const char*, ...) {}

// libasound prints every failed step of a probe on standard error (five lines on a machine
// without a sound card) before SDL moves on to the next driver; we say it once ourselves. While
// this lives, its messages go nowhere; after, they print again.
class QuietAlsa {
 public:
  QuietAlsa() {
    library_ = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
    if (library_) setHandler_ = reinterpret_cast<SetHandler>(dlsym(library_, "snd_lib_error_set_handler"));
    if (setHandler_) setHandler_(&ignoreAlsaError);
  }
  ~QuietAlsa() {
    if (setHandler_) setHandler_(nullptr);
    if (library_) dlclose(library_);
  }
  QuietAlsa(const QuietAlsa&) = delete;
  QuietAlsa& operator=(const QuietAlsa&) = delete;

 private:
  using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
  using SetHandler = int (*)(Handler);
  void* library_ = nullptr;
  SetHandler setHandler_ = nullptr;
};
#else
struct QuietAlsa {
  QuietAlsa() {}
  ~QuietAlsa() {}
};
#endif

bool openOnCurrentDriver(std::string* why) {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    *why = SDL_GetError();
    return false;
  }
  if (Mix_OpenAudio(kFrequency, MIX_DEFAULT_FORMAT, 2, kChunkBytes) != 0) {
    *why = Mix_GetError();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  return true;
}

}  // namespace

std::unique_ptr<MixerDevice> MixerDevice::open(bool dummyOnly, std::string* error) {
  std::unique_ptr<MixerDevice> device(new MixerDevice());
  std::string why;
  bool opened = false;
  if (!dummyOnly) {
    SDL_ResetHint(SDL_HINT_AUDIODRIVER);
    QuietAlsa quiet;
    opened = openOnCurrentDriver(&why);
    if (!opened) device->fallbackReason_ = why;
  }
  if (!opened) {
    SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
    opened = openOnCurrentDriver(&why);
  }
  if (!opened) {
    if (error) *error = "cannot open audio: " + why;
    return nullptr;
  }
  Mix_Init(MIX_INIT_MP3 | MIX_INIT_OGG);  // formats it cannot add simply fail to load later
  const char* driver = SDL_GetCurrentAudioDriver();
  device->driver_ = driver ? driver : "";
  Uint16 format = 0;
  Mix_QuerySpec(&device->frequency_, &format, &device->channels_);
  device->bytesPerSample_ = SDL_AUDIO_BITSIZE(format) / 8;
  return device;
}

MixerDevice::~MixerDevice() {
  Mix_CloseAudio();
  Mix_Quit();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

Mix_Chunk* MixerDevice::loadChunk(const std::string& path, std::string* error) const {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) {
    if (error) *error = "sound file not found: " + path;
    return nullptr;
  }
  Mix_Chunk* chunk = Mix_LoadWAV(path.c_str());
  if (!chunk && error) *error = "cannot read sound " + path + ": " + Mix_GetError();
  return chunk;
}

std::optional<double> MixerDevice::durationMs(const std::string& path, std::string* error) const {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) {
    if (error) *error = "sound file not found: " + path;
    return std::nullopt;
  }
  // A WAV's header says its length exactly. MP3 decoders disagree about the encoder's padding
  // (the music decoder counts 23 ms more than the decoded sound holds), so those are decoded.
  const bool wav = path.size() > 4 && SDL_strcasecmp(path.c_str() + path.size() - 4, ".wav") == 0;
  if (Mix_Music* music = wav ? Mix_LoadMUS(path.c_str()) : nullptr) {
    const double seconds = Mix_MusicDuration(music);
    Mix_FreeMusic(music);
    if (seconds > 0) return seconds * 1000;
  }
  Mix_Chunk* chunk = loadChunk(path, error);
  if (!chunk) return std::nullopt;
  const double ms = chunkDurationMs(*chunk);
  Mix_FreeChunk(chunk);
  return ms;
}

double MixerDevice::chunkDurationMs(const Mix_Chunk& chunk) const {
  const double bytesPerFrame = static_cast<double>(bytesPerSample_) * channels_;
  if (bytesPerFrame <= 0 || frequency_ <= 0) return 0;
  return chunk.alen / bytesPerFrame * 1000.0 / frequency_;
}

}  // namespace tr::platform::sdl
