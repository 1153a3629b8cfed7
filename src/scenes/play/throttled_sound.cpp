/*
 * Plays a sound at a volume that each play halves and a chain of timed steps raises again.
 */
#include "scenes/play/throttled_sound.hpp"

#include "platform/runtime.hpp"
#include "scenes/play/sound_play.hpp"

namespace tr::scenes {

ThrottledSound::ThrottledSound(platform::Scope& scope, std::string label, double initialVolume,
                               std::shared_ptr<platform::Sound> sound, double timesliceMs)
    : scope_(scope),
      label_(std::move(label)),
      initialVolume_(initialVolume),
      volume_(initialVolume),
      sound_(std::move(sound)),
      timesliceMs_(timesliceMs) {}

void ThrottledSound::play() {
  playSound(scope_.runtime().audio(), sound_, volume_);
  volume_ *= 0.5;
  // A pending chain goes on by itself, so plays do not stack timers. From 0.5, one play leaves
  // 0.35 at once, 0.45 a timeslice later, then 0.5.
  if (!recoveryPending_) recover();
}

void ThrottledSound::recover() {
  volume_ += 0.1;
  if (volume_ < initialVolume_) {
    recoveryPending_ = true;
    scope_.after(timesliceMs_, [this] { recover(); });
  } else {
    recoveryPending_ = false;
    volume_ = initialVolume_;
  }
}

}  // namespace tr::scenes
