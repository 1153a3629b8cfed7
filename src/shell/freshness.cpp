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
  if (pendingTick_) deps_.timers.cancel(pendingTick_);
  pendingTick_ = 0;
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

void FreshnessLoop::suspend() {
  suspended_ = true;
  cancelPending();
}

void FreshnessLoop::resume() {
  // An early resume with no suspend before it is the launch's own; one that answers a suspend is
  // a return from the background however early, or the loop would stay stopped for good.
  if (!suspended_ && deps_.clock.processMs() < kIgnoreResumeBeforeMs) return;
  suspended_ = false;
  if (deps_.clearNotifications) deps_.clearNotifications();
  // A second resume while polling restarts the poll rather than starting a second one.
  if (pendingPoll_) deps_.timers.cancel(pendingPoll_);
  schedulePoll();
}

void FreshnessLoop::onSystemEvent(platform::SystemEventType type) {
  if (type == platform::SystemEventType::applicationSuspend) suspend();
  if (type == platform::SystemEventType::applicationResume) resume();
}

void FreshnessLoop::scheduleTick(double delayMs) {
  pendingTick_ = deps_.timers.performWithDelay(delayMs, [this] { tick(); });
  deps_.globals.updateServerTimer = pendingTick_;
}

void FreshnessLoop::schedulePoll(double delayMs) {
  pendingPoll_ = deps_.timers.performWithDelay(delayMs, [this] { poll(); });
  deps_.globals.resumeNetworkCheck = pendingPoll_;
}

void FreshnessLoop::poll() {
  pendingPoll_ = 0;
  deps_.globals.resumeNetworkCheck.reset();
  const std::optional<bool> answer = deps_.probeNetwork ? deps_.probeNetwork() : std::optional<bool>(false);
  if (!answer) {
    schedulePoll(kProbeAnswerCheckMs);  // still connecting: look again soon, without waiting for it
  } else if (*answer) {
    deps_.globals.doNotCall = 0;
    tick();
  } else {
    schedulePoll();
  }
}

// Cancels by its own handles, so a reset of the shared state cannot leave a call pointing here.
void FreshnessLoop::cancelPending() {
  if (pendingTick_) deps_.timers.cancel(pendingTick_);
  if (pendingPoll_) deps_.timers.cancel(pendingPoll_);
  pendingTick_ = pendingPoll_ = 0;
  deps_.globals.updateServerTimer.reset();
  deps_.globals.resumeNetworkCheck.reset();
}

}  // namespace tr::shell
