// Sound for a run without a sound device: nothing is heard, but every play is reported (onPlay)
// and channels run on virtual time, so completions come exactly when they would have: played to
// the end (true), or stopped, faded out or cut short by a duration limit (false).
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/audio.hpp"

namespace tr::platform::headless {

class RecordedAudio : public Audio {
 public:
  static constexpr int kChannels = 32;

  // Reads a file's length in milliseconds; nullopt (and `error`) when it cannot.
  using DurationProbe = std::function<std::optional<double>(const std::string& path, std::string* error)>;
  explicit RecordedAudio(DurationProbe probe);

  std::shared_ptr<Sound> load(const std::string& path, std::string* error = nullptr) override;
  int play(const std::shared_ptr<Sound>& sound, PlayOptions options = {}) override;
  void stop(int channel) override;
  void fadeOut(int channel, double ms) override;
  void setVolume(int channel, double volume) override;
  double volume(int channel) const override;
  bool isPlaying(int channel) const override;
  int channelCount() const override { return kChannels; }
  void deliverCompletions() override;
  void advanceMs(double ms) override;

  double nowMs() const { return nowMs_; }

 private:
  struct Channel {
    std::shared_ptr<Sound> sound;  // null when free
    std::function<void(bool)> onComplete;
    double endMs = 0;
    bool endsEarly = false;  // the end comes from a fade or a duration limit, not the sound's length
  };
  struct Done {
    double atMs;
    std::function<void(bool)> onComplete;
    bool completed;
  };
  bool validChannel(int channel) const { return channel >= 1 && channel <= kChannels; }
  void finish(Channel& ch, double atMs, bool completed);

  DurationProbe probe_;
  std::vector<Channel> channels_;
  std::vector<double> volumes_;
  double master_ = 1;
  double nowMs_ = 0;
  std::vector<Done> done_;
};

}  // namespace tr::platform::headless
