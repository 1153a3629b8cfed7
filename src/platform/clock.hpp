// The one clock every time read goes through: process milliseconds and wall-clock epoch seconds.
// Real: follows the system's steady and wall clocks. Virtual: moves only when told (the driver, tests).
#pragma once

#include <cstdint>

namespace tr::platform {

class Clock {
 public:
  enum class Mode { real, virtualTime };

  // A real clock starts at process time 0 now; a virtual one at 0 with the given wall time.
  static Clock real();
  static Clock makeVirtual(double startEpochSeconds);

  Mode mode() const { return mode_; }
  bool isVirtual() const { return mode_ == Mode::virtualTime; }

  double processMs() const;     // milliseconds since the process (clock) started
  double epochSeconds() const;  // wall-clock seconds since the Unix epoch, with a fraction

  // Virtual clock only (ignored by a real one).
  void advanceMs(double ms);             // moves process time and wall time together
  void advanceToMs(double processMs);    // the same, to an exact process time (never backwards)
  void setEpochSeconds(double seconds);  // sets wall time; process time is unchanged

 private:
  explicit Clock(Mode m) : mode_(m) {}
  Mode mode_;
  std::int64_t realStartNs_ = 0;   // steady clock at start (real mode)
  double virtualMs_ = 0;           // process ms (virtual mode)
  double virtualEpochAtZero_ = 0;  // wall seconds when processMs was 0 (virtual mode)
};

}  // namespace tr::platform
