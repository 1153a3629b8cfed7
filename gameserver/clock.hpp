// The server's clock: it alone decides today's day id. Real time in production; a moment given on the
// command line (running on from there) or a hand-driven clock for tests.
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>

namespace tr::gameserver {

constexpr std::int64_t kSecondsPerDay = 86400;

// Epoch seconds of 00:00:00 UTC of the day holding the given moment.
constexpr std::int64_t dayIdOf(std::int64_t epochSeconds) {
  std::int64_t rem = epochSeconds % kSecondsPerDay;
  if (rem < 0) rem += kSecondsPerDay;
  return epochSeconds - rem;
}

class Clock {
 public:
  virtual ~Clock() = default;
  virtual std::int64_t nowEpochSeconds() const = 0;
  std::int64_t todayId() const { return dayIdOf(nowEpochSeconds()); }
};

class SystemClock : public Clock {
 public:
  std::int64_t nowEpochSeconds() const override;
};

// Starts at a chosen moment and runs on at real speed (the `--clock` setting).
class OffsetClock : public Clock {
 public:
  explicit OffsetClock(std::int64_t startEpochSeconds);
  std::int64_t nowEpochSeconds() const override;

 private:
  std::int64_t offsetSeconds_;
};

// Moves only when told; for tests.
class ManualClock : public Clock {
 public:
  explicit ManualClock(std::int64_t epochSeconds) : now_(epochSeconds) {}
  std::int64_t nowEpochSeconds() const override { return now_.load(); }
  void set(std::int64_t epochSeconds) { now_.store(epochSeconds); }
  void advance(std::int64_t seconds) { now_.fetch_add(seconds); }

 private:
  std::atomic<std::int64_t> now_;
};

// A moment read from the command line, or why the text is none.
struct ParsedMoment {
  std::optional<std::int64_t> epochSeconds;
  std::string error;  // set when epochSeconds is not: "February 2026 has 28 days"
};

// "2026-07-15T23:59:59Z", "2026-07-15" or whole epoch seconds, checked against the calendar (so
// 2026-02-31 is refused rather than rolled over into March).
ParsedMoment parseMoment(const std::string& text);
// The same, without the reason.
std::optional<std::int64_t> parseClockSetting(const std::string& text);

// "2026-07-15", the UTC date holding the moment.
std::string utcDateText(std::int64_t epochSeconds);
// "2026-07-15T23:59:59Z".
std::string utcMomentText(std::int64_t epochSeconds);

}  // namespace tr::gameserver
