/*
 * Smooths a list of completion counts and turns it into plain coordinates for a chart. Dips are
 * filled before peaks are trimmed, and chartGeometry then scales the result to its largest value.
 * The functions share no state and draw nothing.
 */
#include "scenes/screens/time_chart.hpp"

#include <algorithm>
#include <cmath>

namespace tr::scenes {

namespace {
constexpr double kDipDepth = 2;
constexpr double kPeakHeight = 3;
constexpr double kMarkerReach = 10;
}  // namespace

std::vector<double> fillDips(const std::vector<double>& v) {
  // Neighbours are read from `v` and results go to `out`, so one raised dip does not affect the
  // next. With 10, 3, 8 the 3 becomes 8 - 2 = 6, while a 7 there stays 7.
  std::vector<double> out = v;
  for (std::size_t i = 1; i + 1 < v.size(); ++i)
    if (v[i] < v[i - 1] && v[i] < v[i + 1]) out[i] = std::max(std::min(v[i - 1], v[i + 1]) - kDipDepth, v[i]);
  return out;
}

std::vector<double> trimPeaks(const std::vector<double>& v) {
  std::vector<double> out = v;
  // Index 12 is the 13th entry. With neighbours 5 and 9, a peak of 20 drops to 12 and one of 11
  // stays.
  for (std::size_t i = kTrimFromEntry - 1; i + 1 < v.size(); ++i)
    if (v[i] > v[i - 1] && v[i] > v[i + 1])
      out[i] = std::min(std::max(v[i - 1], v[i + 1]) + kPeakHeight, v[i]);
  return out;
}

std::vector<double> smoothTimes(const std::vector<double>& values) { return trimPeaks(fillDips(values)); }

ChartGeometry chartGeometry(const std::vector<double>& smoothed, std::optional<double> under,
                            double contentWidth, double contentHeight, double top) {
  ChartGeometry g;
  g.width = 0.8 * contentWidth;
  g.height = 0.15 * contentHeight;
  g.right = (contentWidth + g.width) / 2;
  g.baselineY = top + g.height;
  g.baselineLeft = g.right - g.width;
  const double step = g.width / kChartSteps;
  const double largest = smoothed.empty() ? 0 : *std::max_element(smoothed.begin(), smoothed.end());
  auto pointOf = [&](std::size_t entry) {  // entry from 1
    const double value = entry == 0 ? 0 : smoothed[entry - 1];
    // The largest count reaches the full height; the test avoids dividing by zero when all counts
    // are zero.
    const double rise = largest > 0 ? value * g.height / largest : 0;
    return platform::Point{g.right - static_cast<double>(entry) * step, g.baselineY - rise};
  };
  g.curve.push_back({g.right, g.baselineY});
  for (std::size_t i = 1; i <= smoothed.size(); ++i) g.curve.push_back(pointOf(i));
  for (int i = 0; i <= kChartSteps; i += kStepsPerTick)
    g.ticks.push_back({g.right - i * step, std::to_string(i / kStepsPerTick)});
  if (under && *under >= 1 && *under <= kChartSteps) {
    // A fraction is cut off, so 2.5 marks entry 2.
    const auto entry = static_cast<std::size_t>(*under);
    // An entry the list does not have lies on the baseline.
    const platform::Point p =
        entry <= smoothed.size() ? pointOf(entry) : platform::Point{g.right - entry * step, g.baselineY};
    ChartMarker m{p.x, p.y - kMarkerReach, g.baselineY + kMarkerReach};
    // A marker longer than the plot is high loses its upper reach and starts at the curve.
    if (m.bottom - m.top > g.height) m.top = p.y;
    g.marker = m;
  }
  return g;
}

}  // namespace tr::scenes
