// The results screen's chart of completion times: the smoothing of the counts, and where the
// curve, baseline, ticks and the player's marker go. Time runs from right (0) to left (5 minutes).
// The counts come from the results record, already cut to the chart's 30 steps.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/display.hpp"

namespace tr::scenes {

inline constexpr int kChartSteps = 30;     // 10-second steps: five minutes
inline constexpr int kStepsPerTick = 6;    // a tick every minute
inline constexpr int kTrimFromEntry = 13;  // peaks are trimmed from the 13th entry (counted from 1)

// Interior dips lower than both neighbours rise to 2 below the lower one (a shallower dip stays).
std::vector<double> fillDips(const std::vector<double>& values);
// From the 13th entry, interior peaks higher than both neighbours come down to 3 above the higher.
std::vector<double> trimPeaks(const std::vector<double>& values);
std::vector<double> smoothTimes(const std::vector<double>& values);  // dips, then peaks

struct ChartTick {
  double x;
  std::string label;  // minutes: "0" ... "5"
};
struct ChartMarker {
  double x, top, bottom;
};
struct ChartGeometry {
  double right = 0, baselineY = 0, width = 0, height = 0;  // W and H of the plot
  double baselineLeft = 0;                                 // entry 30's x
  std::vector<platform::Point> curve;                      // from the right end through entries 1..n
  std::vector<ChartTick> ticks;
  std::optional<ChartMarker> marker;  // only for `under` 1 to 30
};

// The plot is 80% of the content width wide and 15% of its height high, centred, its baseline H
// below `top`. Entries sit on a fixed 30-step scale, so a shorter list ends early and a flat one
// (all zero, or none) lies on the baseline.
ChartGeometry chartGeometry(const std::vector<double>& smoothed, std::optional<double> under,
                            double contentWidth, double contentHeight, double top);

}  // namespace tr::scenes
