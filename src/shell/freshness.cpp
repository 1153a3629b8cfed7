#include "shell/freshness.hpp"

#include "platform/clock.hpp"
#include "shell/globals.hpp"

namespace tr::shell {

FreshnessLoop::FreshnessLoop(FreshnessDeps deps) : deps_(std::move(deps)) {}

FreshnessLoop::~FreshnessLoop() { cancelPending(); }

void FreshnessLoop::start() {
  deps_.globals.doNotCall = 0;
  scheduleTick(kFirstTickMs);
}

void FreshnessLoop::tick() {
  Globals& g = deps_.globals;
  // A tick run directly (after a resume) replaces the pending one: one chain at a time.
  if (g.updateServerTimer) deps_.timers.cancel(*g.updateServerTimer);
  g.updateServerTimer.reset();
  ++ticks_;
  int doNotCall = g.doNotCall.value_or(0);
  if (doNotCall <= 0) {
    ++checks_;
    if (deps_.updateServerCheck && deps_.updateServerCheck()) doNotCall = kBackOffTicks;
  }
  g.doNotCall = doNotCall - 1;
  scheduleTick(kTickMs);
}

void FreshnessLoop::suspend() { cancelPending(); }

void FreshnessLoop::resume() {
  if (deps_.clock.processMs() < kIgnoreResumeBeforeMs) return;  // part of the launch
  if (deps_.clearNotifications) deps_.clearNotifications();
  // A second resume while polling restarts the poll rather than starting a second one.
  Globals& g = deps_.globals;
  if (g.resumeNetworkCheck) deps_.timers.cancel(*g.resumeNetworkCheck);
  schedulePoll();
}

void FreshnessLoop::onSystemEvent(platform::SystemEventType type) {
  if (type == platform::SystemEventType::applicationSuspend) suspend();
  if (type == platform::SystemEventType::applicationResume) resume();
}

void FreshnessLoop::scheduleTick(double delayMs) {
  deps_.globals.updateServerTimer = deps_.timers.performWithDelay(delayMs, [this] { tick(); });
}

void FreshnessLoop::schedulePoll() {
  deps_.globals.resumeNetworkCheck = deps_.timers.performWithDelay(kResumePollMs, [this] { poll(); });
}

void FreshnessLoop::poll() {
  deps_.globals.resumeNetworkCheck.reset();
  if (deps_.isNetwork && deps_.isNetwork()) {
    deps_.globals.doNotCall = 0;
    tick();
  } else {
    schedulePoll();
  }
}

void FreshnessLoop::cancelPending() {
  Globals& g = deps_.globals;
  if (g.updateServerTimer) deps_.timers.cancel(*g.updateServerTimer);
  if (g.resumeNetworkCheck) deps_.timers.cancel(*g.resumeNetworkCheck);
  g.updateServerTimer.reset();
  g.resumeNetworkCheck.reset();
}

}  // namespace tr::shell
