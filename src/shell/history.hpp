// The player's own history, a store of its own beside the three others ("history", the same
// KEY##VALUE file and atomic rewrite): one entry per day played, keyed by the day's id, holding
// whether it was solved, the solve time in seconds, the word and whether the hint was opened.
// A file that cannot be read is set aside as "history.damaged" and a fresh one started; a line
// that cannot be read is kept in the file and left out of the figures.
//
// The history only moves forwards: a solve is refused for a day already solved, for a day before
// the latest one held (a clock moved backwards), and for a day more than one day ahead of today.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "shell/store.hpp"

namespace tr::shell {

inline const std::string kHistoryStoreName = "history";
inline constexpr std::int64_t kHistoryTimeCap = 3600;  // "59:59+": longer times count as this

struct HistoryEntry {
  std::int64_t dayId = 0;
  bool solved = false;
  std::optional<std::int64_t> seconds;  // the solve time, when one is known
  std::string word;                     // capitals; "" when not known
  bool hintOpened = false;
};

// "1,70,ANAGRAM,0": solved, seconds ("-" for none), word ("-" for none), hint.
std::string historyValueText(const HistoryEntry& entry);
// Absent for a key that is not a day id or a value that does not read as above.
std::optional<HistoryEntry> readHistoryEntry(const std::string& key, const std::string& value);

enum class HistoryWrite { written, alreadySolved, beforeLatest, future, notADay };

class History {
 public:
  // Opens the store in the context's folder; a damaged file is set aside first.
  static History open(Store::Context context);

  // A day opened and not (yet) solved; only a new day adds an entry.
  HistoryWrite recordStarted(std::int64_t dayId, std::int64_t todayId);
  HistoryWrite recordSolved(std::int64_t dayId, std::optional<std::int64_t> seconds, const std::string& word,
                            std::int64_t todayId);
  // The hint of that day was opened (the day counts as started).
  HistoryWrite recordHintOpened(std::int64_t dayId, std::int64_t todayId);

  std::optional<HistoryEntry> entry(std::int64_t dayId) const;
  std::vector<HistoryEntry> entries() const;  // the readable ones, by day
  std::optional<std::int64_t> latestDay() const;
  bool setAside() const { return setAside_; }  // this opening found a damaged file
  Store& store() { return store_; }

 private:
  History(Store store, bool setAside) : store_(std::move(store)), setAside_(setAside) {}
  HistoryWrite check(std::int64_t dayId, std::int64_t todayId) const;
  void write(const HistoryEntry& entry);

  mutable Store store_;  // sReadT hands out the entries themselves
  bool setAside_ = false;
};

struct HistoryStats {
  int played = 0;  // solved days, and unsolved ones before today
  int solved = 0;
  int solveRate = 0;  // whole per cent, cut down; 0 when nothing was played
  int currentStreak = 0;
  int bestStreak = 0;
  std::optional<std::int64_t> bestSeconds;
  std::optional<std::int64_t> averageSeconds;  // rounded, each time capped at kHistoryTimeCap
  std::vector<std::int64_t> lastTimes;         // the last 30 solve times, oldest first
};

inline constexpr std::size_t kHistoryChartTimes = 30;

// Streaks count consecutive UTC days solved. The current one is the run that ends on the latest
// solved day when that day is yesterday, today or after (a puzzle ahead of a slow clock); days
// more than one day ahead of today are left out of every figure.
HistoryStats historyStats(const std::vector<HistoryEntry>& entries, std::int64_t todayId);

}  // namespace tr::shell
