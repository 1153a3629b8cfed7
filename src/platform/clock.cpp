#include "platform/clock.hpp"

#include <chrono>

namespace tr::platform {

namespace {
std::int64_t steadyNowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}
}  // namespace

Clock Clock::real() {
  Clock c(Mode::real);
  c.realStartNs_ = steadyNowNs();
  return c;
}

Clock Clock::makeVirtual(double startEpochSeconds) {
  Clock c(Mode::virtualTime);
  c.virtualEpochAtZero_ = startEpochSeconds;
  return c;
}

double Clock::processMs() const {
  if (mode_ == Mode::virtualTime) return virtualMs_;
  return static_cast<double>(steadyNowNs() - realStartNs_) / 1e6;
}

double Clock::epochSeconds() const {
  if (mode_ == Mode::virtualTime) return virtualEpochAtZero_ + virtualMs_ / 1000.0;
  return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

void Clock::advanceMs(double ms) {
  if (mode_ != Mode::virtualTime || !(ms > 0)) return;
  virtualMs_ += ms;
}

void Clock::advanceToMs(double processMs) {
  if (mode_ != Mode::virtualTime || !(processMs > virtualMs_)) return;
  virtualMs_ = processMs;
}

void Clock::setEpochSeconds(double seconds) {
  if (mode_ != Mode::virtualTime) return;
  virtualEpochAtZero_ = seconds - virtualMs_ / 1000.0;
}

}  // namespace tr::platform
