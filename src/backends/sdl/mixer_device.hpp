// The opened SDL audio subsystem and SDL_mixer, and sounds decoded whole into mixer chunks.
// There is no sound card on every machine: when the real device will not open we carry on with
// SDL's "dummy" driver, which accepts sound and plays it nowhere.
#pragma once

#include <SDL_mixer.h>

#include <memory>
#include <optional>
#include <string>

namespace tr::platform::sdl {

class MixerDevice {
 public:
  // `dummyOnly`: skip the real device (headless runs record sound instead of playing it).
  static std::unique_ptr<MixerDevice> open(bool dummyOnly, std::string* error);
  ~MixerDevice();
  MixerDevice(const MixerDevice&) = delete;
  MixerDevice& operator=(const MixerDevice&) = delete;

  const std::string& driverName() const { return driver_; }
  // Why the real device did not open, when we fell back to the dummy driver.
  const std::string& fallbackReason() const { return fallbackReason_; }

  // The whole file decoded to the device's format; nullptr (and `error`) when it cannot be read.
  Mix_Chunk* loadChunk(const std::string& path, std::string* error) const;
  double chunkDurationMs(const Mix_Chunk& chunk) const;
  // A file's length, without decoding a WAV whole (headless runs only need the length); nullopt
  // (and `error`) when it cannot be read.
  std::optional<double> durationMs(const std::string& path, std::string* error) const;

 private:
  MixerDevice() = default;
  std::string driver_;
  std::string fallbackReason_;
  int frequency_ = 0, channels_ = 0, bytesPerSample_ = 0;
};

}  // namespace tr::platform::sdl
