#include "gameserver/store.hpp"

namespace tr::gameserver {

std::int64_t DayStats::wordCount(int index) const {
  if (index < 0 || static_cast<std::size_t>(index) >= wordCounts.size()) return 0;
  return wordCounts[static_cast<std::size_t>(index)];
}

void DayStats::finish() {
  runningTotals_.assign(stepCounts.size() + 1, 0);
  for (std::size_t i = 0; i < stepCounts.size(); ++i)
    runningTotals_[i + 1] = runningTotals_[i] + stepCounts[i];
}

std::int64_t DayStats::completedUnder(std::int64_t steps) const {
  if (steps <= 0 || runningTotals_.empty()) return 0;
  const auto index = static_cast<std::size_t>(steps);
  return index < runningTotals_.size() ? runningTotals_[index] : runningTotals_.back();
}

}  // namespace tr::gameserver
