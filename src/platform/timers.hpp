// Cancellable delayed calls on the event thread, run off the platform clock.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>

#include "platform/clock.hpp"

namespace tr::platform {

using TimerId = std::uint64_t;  // 0 is never a valid id

class Timers {
 public:
  explicit Timers(const Clock& clock) : clock_(clock) {}

  // Calls fn delayMs from now, `iterations` times (0 or less: for ever), delayMs apart.
  // A zero delay runs at the next loop pass, never inside this call. The repeats of a zero-delay
  // call run one per pass, so a repeating zero delay cannot hold a pass for ever.
  TimerId performWithDelay(double delayMs, std::function<void()> fn, int iterations = 1);
  bool cancel(TimerId id);  // true when it was pending; safe from inside any callback
  void cancelAll();

  // Runs every call due at or before the clock's now, in due order (ties: order of scheduling).
  // Calls scheduled while running, with a due time not after now, run in the same pass; a zero
  // delay asked for by such a call itself waits for the next pass, so a chain cannot hold a pass.
  void runDue();

  std::optional<double> nextDueMs() const;  // earliest pending due time, process ms
  std::size_t pending() const;

 private:
  struct Entry {
    TimerId id;
    double delayMs;
    int remaining;  // 0: for ever
    std::function<void()> fn;
    std::uint64_t firstPass = 0;  // runDue pass from which it may run
    bool chained = false;         // a zero delay asked for while the timers ran
  };
  using Key = std::pair<double, std::uint64_t>;  // (due ms, sequence)
  const Clock& clock_;
  std::map<Key, Entry> queue_;
  std::map<TimerId, Key> index_;
  std::uint64_t seq_ = 0;
  std::uint64_t pass_ = 0;
  bool running_ = false;        // inside runDue
  bool callerChained_ = false;  // the call now running is itself a chained zero delay
  TimerId nextId_ = 1;
};

}  // namespace tr::platform
