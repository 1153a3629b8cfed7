#include "scenes/screens/results_lines.hpp"

#include <algorithm>
#include <cmath>

#include "ui/formatting.hpp"

namespace tr::scenes {

namespace {
constexpr double kSlack = 1e-9;  // 0.3 * 100 is 30.000000000000004 in a double
constexpr double kQuickSeconds = 1800;
constexpr int kTimeLineSteps = 60;  // ten minutes in 10-second steps
constexpr int kTopShare = 30;
}  // namespace

int percentCut(double part, double whole) {
  return static_cast<int>(std::floor(part / whole * 100 + kSlack));
}

int percentUp(double part, double whole) { return static_cast<int>(std::ceil(part / whole * 100 - kSlack)); }

std::optional<std::string> completionShareLine(const shell::Standings& record) {
  if (!record.started || *record.started <= 0) return std::nullopt;
  const double completed = std::max(0.0, record.completed.value_or(0));
  // More completions than starts (a record out of step) is shown as everybody.
  const int share = std::min(100, percentCut(completed, *record.started));
  return std::to_string(share) + "% OF PLAYERS COMPLETED";
}

std::string totalsLine(const shell::Standings& record) {
  return ui::prettyNumber(record.completed.value_or(0)) + " OUT OF " +
         ui::prettyNumber(record.started.value_or(0));
}

std::string difficultyLine(const std::optional<std::string>& given) {
  std::string difficulty = given.value_or("");
  if (difficulty.empty() || difficulty == "MEDIUM") difficulty = "AVERAGE";
  return "-- DIFFICULTY: " + difficulty + " --";
}

std::string headline(const shell::Results& record) {
  if (!record.fromServer || !record.timeComplete) return "ANAGRAM COMPLETED";
  return "YOU COMPLETED IN " + ui::secondsToDisplayNLZ(std::max(0.0, *record.timeComplete));
}

bool isQuick(const shell::Results& record) {
  return record.fromServer && record.timeComplete && *record.timeComplete <= kQuickSeconds;
}

std::optional<std::string> timeLine(const shell::Results& record) {
  if (!record.under) return std::nullopt;
  const double under = *record.under;
  const std::string exceeded = "YOUR TIME EXCEEDED 10 MINUTES";
  if (under > kTimeLineSteps) return exceeded;
  const double completed = record.completed.value_or(0);
  if (completed > 0) {
    // The player is among those under the bound, so the share is at least 1%.
    const int p = std::max(1, percentUp(record.underCount.value_or(0), completed));
    if (p <= kTopShare) return "YOUR TIME IN THE TOP " + std::to_string(p) + "%";
  }
  if (isQuick(record)) {
    // `under` 0 has no step of its own: it reads as the first.
    return "YOUR TIME - UNDER " + ui::mkUnderString(static_cast<int>(std::max(1.0, under)));
  }
  return exceeded;
}

}  // namespace tr::scenes
