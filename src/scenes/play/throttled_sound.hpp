// A sound that grows quieter when it plays often: each play halves the volume of the next one,
// which recovers by 0.1 every timeslice back to its initial volume. Collisions sound through it.
#pragma once

#include <memory>
#include <string>

#include "platform/audio.hpp"
#include "platform/scope.hpp"

namespace tr::scenes {

class ThrottledSound {
 public:
  ThrottledSound(platform::Scope& scope, std::string label, double initialVolume,
                 std::shared_ptr<platform::Sound> sound, double timesliceMs);
  void play();
  double volume() const { return volume_; }
  const std::string& label() const { return label_; }

 private:
  void recover();
  platform::Scope& scope_;
  std::string label_;
  double initialVolume_, volume_;
  std::shared_ptr<platform::Sound> sound_;
  double timesliceMs_;
  bool recoveryPending_ = false;
};

}  // namespace tr::scenes
