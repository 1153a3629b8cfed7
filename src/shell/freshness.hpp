// The freshness loop: a tick every 1000 ms after a first one 30000 ms after start-up, asking
// `updateServerCheck` whenever the back-off counter `doNotCall` has run down. A suspend stops it;
// a resume (from 2000 ms after launch on, or after a suspend) polls the network every 100 ms and restarts it
// at once.
#pragma once

#include <functional>
#include <optional>

#include "platform/events.hpp"
#include "platform/timers.hpp"

namespace tr::platform {
class Clock;
}

namespace tr::shell {

struct Globals;

struct FreshnessDeps {
  platform::Timers& timers;
  const platform::Clock& clock;
  Globals& globals;                         // doNotCall, updateServerTimer, resumeNetworkCheck
  std::function<bool()> updateServerCheck;  // true when it sent a request to the server
  // The network probe, never blocking: each call starts one when none is running and
  // gives a finished one's answer; nothing while one runs.
  std::function<std::optional<bool>()> probeNetwork;
  std::function<void()> clearNotifications;
};

class FreshnessLoop {
 public:
  static constexpr double kFirstTickMs = 30000;
  static constexpr double kTickMs = 1000;
  static constexpr double kIgnoreResumeBeforeMs = 2000;  // process time: still the launch
  static constexpr double kResumePollMs = 100;
  static constexpr double kProbeAnswerCheckMs = 10;  // while a probe runs: how often to look for its answer
  static constexpr int kBackOffTicks = 20;

  explicit FreshnessLoop(FreshnessDeps deps);
  ~FreshnessLoop();  // cancels what it has pending
  FreshnessLoop(const FreshnessLoop&) = delete;
  FreshnessLoop& operator=(const FreshnessLoop&) = delete;

  void start();  // doNotCall 0, first tick in 30000 ms
  void tick();
  void suspend();
  void resume();
  void onSystemEvent(platform::SystemEventType type);

  int ticks() const { return ticks_; }    // ticks run so far
  int checks() const { return checks_; }  // updateServerCheck calls so far

 private:
  void scheduleTick(double delayMs);
  void schedulePoll(double delayMs = kResumePollMs);
  void poll();
  void cancelPending();

  FreshnessDeps deps_;
  platform::TimerId pendingTick_ = 0;  // mirrored in updateServerTimer
  platform::TimerId pendingPoll_ = 0;  // mirrored in resumeNetworkCheck
  bool suspended_ = false;             // a suspend came and no resume has answered it yet
  int ticks_ = 0;
  int checks_ = 0;
};

}  // namespace tr::shell
