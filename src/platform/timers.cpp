#include "platform/timers.hpp"

#include <utility>

namespace tr::platform {

TimerId Timers::performWithDelay(double delayMs, std::function<void()> fn, int iterations) {
  if (!(delayMs > 0)) delayMs = 0;
  const TimerId id = nextId_++;
  const Key key{clock_.processMs() + delayMs, seq_++};
  const bool chained = running_ && delayMs <= 0;
  // A zero delay asked for by a chained zero delay waits a pass: a chain cannot hold a pass for ever.
  const std::uint64_t first = chained && callerChained_ ? pass_ + 1 : pass_;
  queue_.emplace(key, Entry{id, delayMs, iterations < 0 ? 0 : iterations, std::move(fn), first, chained});
  index_[id] = key;
  return id;
}

bool Timers::cancel(TimerId id) {
  auto it = index_.find(id);
  if (it == index_.end()) return false;
  queue_.erase(it->second);
  index_.erase(it);
  return true;
}

void Timers::cancelAll() {
  queue_.clear();
  index_.clear();
}

void Timers::runDue() {
  if (running_) return;  // a callback that runs the timers again would reorder them
  const std::uint64_t pass = ++pass_;
  const double now = clock_.processMs();
  running_ = true;
  struct Done {
    Timers& t;
    ~Done() {
      t.running_ = false;
      t.callerChained_ = false;
    }
  } done{*this};
  for (;;) {
    auto it = queue_.begin();
    while (it != queue_.end() && it->first.first <= now && it->second.firstPass > pass) ++it;
    if (it == queue_.end() || it->first.first > now) return;

    const double due = it->first.first;
    Entry entry = std::move(it->second);
    queue_.erase(it);
    const bool chained = entry.chained;
    std::function<void()> fn;
    if (entry.remaining == 1) {
      index_.erase(entry.id);
      fn = std::move(entry.fn);
    } else {
      // Rescheduled before the call, so the callback can cancel its own repeats.
      fn = entry.fn;
      if (entry.remaining > 1) --entry.remaining;
      if (entry.delayMs <= 0) entry.firstPass = pass + 1;
      const Key next{due + entry.delayMs, seq_++};
      index_[entry.id] = next;
      queue_.emplace(next, std::move(entry));
    }
    callerChained_ = chained;
    if (fn) fn();
  }
}

std::optional<double> Timers::nextDueMs() const {
  if (queue_.empty()) return std::nullopt;
  return queue_.begin()->first.first;
}

std::size_t Timers::pending() const { return queue_.size(); }

}  // namespace tr::platform
