#include "backends/headless/recorded_audio.hpp"

#include <algorithm>

namespace tr::platform::headless {
namespace {

class RecordedSound : public Sound {
 public:
  RecordedSound(std::string path, double durationMs) : Sound(std::move(path)), durationMs_(durationMs) {}
  double durationMs() const override { return durationMs_; }

 private:
  double durationMs_;
};

}  // namespace

RecordedAudio::RecordedAudio(DurationProbe probe)
    : probe_(std::move(probe)), channels_(kChannels), volumes_(kChannels, 1.0) {}

std::shared_ptr<Sound> RecordedAudio::load(const std::string& path, std::string* error) {
  std::optional<double> ms = probe_ ? probe_(path, error) : std::nullopt;
  if (!ms) {
    if (error && error->empty()) *error = "cannot read sound " + path;
    return nullptr;
  }
  return std::make_shared<RecordedSound>(path, *ms);
}

int RecordedAudio::play(const std::shared_ptr<Sound>& sound, PlayOptions options) {
  if (!sound) return 0;
  auto free = std::find_if(channels_.begin(), channels_.end(), [](const Channel& c) { return !c.sound; });
  if (free == channels_.end()) return 0;
  const int number = static_cast<int>(free - channels_.begin()) + 1;
  if (options.volume) setVolume(number, *options.volume);
  free->sound = sound;
  free->onComplete = std::move(options.onComplete);
  free->endMs = nowMs_ + sound->durationMs();
  free->endsEarly = false;
  if (options.durationMs && *options.durationMs < sound->durationMs()) {
    free->endMs = nowMs_ + std::max(0.0, *options.durationMs);
    free->endsEarly = true;
  }
  if (onPlay) onPlay(*sound, volumes_[number - 1] * master_);
  return number;
}

void RecordedAudio::finish(Channel& ch, double atMs, bool completed) {
  done_.push_back({atMs, std::move(ch.onComplete), completed});
  ch = Channel{};
}

void RecordedAudio::stop(int channel) {
  for (int n = 1; n <= kChannels; ++n) {
    if ((channel == 0 || n == channel) && channels_[n - 1].sound) finish(channels_[n - 1], nowMs_, false);
  }
}

void RecordedAudio::fadeOut(int channel, double ms) {
  for (int n = 1; n <= kChannels; ++n) {
    Channel& ch = channels_[n - 1];
    if ((channel != 0 && n != channel) || !ch.sound) continue;
    // A fade ends the sound early even if its natural end comes first: it did not play out.
    ch.endMs = std::min(ch.endMs, nowMs_ + std::max(0.0, ms));
    ch.endsEarly = true;
  }
}

void RecordedAudio::setVolume(int channel, double volume) {
  volume = std::clamp(volume, 0.0, 1.0);
  if (channel == 0) {
    master_ = volume;
  } else if (validChannel(channel)) {
    volumes_[channel - 1] = volume;
  }
}

double RecordedAudio::volume(int channel) const {
  if (channel == 0) return master_;
  return validChannel(channel) ? volumes_[channel - 1] : 0;
}

bool RecordedAudio::isPlaying(int channel) const {
  if (channel == 0) {
    return std::any_of(channels_.begin(), channels_.end(),
                       [](const Channel& c) { return c.sound != nullptr; });
  }
  return validChannel(channel) && channels_[channel - 1].sound != nullptr;
}

void RecordedAudio::advanceMs(double ms) {
  nowMs_ += std::max(0.0, ms);
  for (Channel& ch : channels_) {
    if (ch.sound && ch.endMs <= nowMs_) finish(ch, ch.endMs, !ch.endsEarly);
  }
}

void RecordedAudio::deliverCompletions() {
  std::vector<Done> done;
  done.swap(done_);
  // In the order they happened; a callback that plays again queues for the next delivery.
  std::stable_sort(done.begin(), done.end(), [](const Done& a, const Done& b) { return a.atMs < b.atMs; });
  for (Done& d : done) {
    if (d.onComplete) d.onComplete(d.completed);
  }
}

}  // namespace tr::platform::headless
