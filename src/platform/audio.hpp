// Sound effects on channels. A sound is loaded whole; play picks a free channel. Completion tells
// whether the sound played to its end (false when stopped or faded out). Completions arrive on the
// event thread, from the engine loop.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace tr::platform {

class Sound {
 public:
  virtual ~Sound() = default;
  virtual double durationMs() const = 0;
  const std::string& path() const { return path_; }

 protected:
  explicit Sound(std::string path) : path_(std::move(path)) {}

 private:
  std::string path_;
};

struct PlayOptions {
  std::optional<double> durationMs{};  // stop after this long (counts as not played to its end)
  std::function<void(bool completed)> onComplete{};
  // The free channel's volume (0..1), set before the sound starts: nothing plays at the old one.
  std::optional<double> volume{};
};

class Audio {
 public:
  virtual ~Audio() = default;
  // nullptr (and `error` set) when the file is missing or unreadable.
  virtual std::shared_ptr<Sound> load(const std::string& path, std::string* error = nullptr) = 0;
  // The channel used (1-based), or 0 when none was free or the sound is null.
  virtual int play(const std::shared_ptr<Sound>& sound, PlayOptions options = {}) = 0;
  virtual void stop(int channel) = 0;  // 0: every channel
  virtual void fadeOut(int channel, double ms) = 0;
  virtual void setVolume(int channel, double volume) = 0;  // 0..1; channel 0 sets the master volume
  virtual double volume(int channel) const = 0;            // channel 0: master
  virtual bool isPlaying(int channel) const = 0;
  virtual int channelCount() const = 0;

  // Delivers completions gathered since the last call; the engine calls it once a loop pass.
  virtual void deliverCompletions() = 0;
  // Advances virtual time for a backend without a real device (no-op for a real one).
  virtual void advanceMs(double /*ms*/) {}

  // Trace hook: called on every play with the sound and the volume it plays at.
  std::function<void(const Sound&, double volume)> onPlay;
};

}  // namespace tr::platform
