// Where the seven tiles go when a visit starts and on each recall: five families of layouts
// (ring with centre, ring, arc, grid, figure), drawn at random, never the same family twice in a
// row. The placement functions only compute positions; the scene moves the tiles.
#pragma once

#include <optional>
#include <random>
#include <string>
#include <vector>

#include "platform/geometry.hpp"

namespace tr::scenes {

using Positions = std::vector<platform::Point>;  // tile 1 first

// The measures a layout depends on, in content units.
struct LayoutMeasures {
  double contentWidth = 0;   // Wc
  double visibleWidth = 0;   // Wv
  double visibleHeight = 0;  // Hv
  double tileSize = 0;       // T
  double bottomOfHeader = 0;
  double titleHeight = 0;
  bool squash = false;
};

Positions placeRingWithCentre(int n, double cx, double cy, double r, double startDegrees);
Positions placeRing(int n, double cx, double cy, double r, double startDegrees);
Positions placeArc(int n, double cx, double cy, double r, double span, double startDegrees);
// Figures "A", "D", "Y", "Z", "F", "K" of seven tiles; other names place nothing.
Positions placeFigure(double cx, double y0, double tileSize, const std::string& figure);
// Cells marked "X" take the tiles in reading order; grids of seven columns centred on (cx, yc).
Positions placeGrid(double cx, double gap, double yc, double tileSize, const std::vector<std::string>& rows);

struct GridPattern {
  double gap;
  std::vector<std::string> rows;
};
const std::vector<GridPattern>& gridPatterns();  // the eight patterns, pattern 1 first
const std::vector<std::string>& figureNames();   // "K", "F", "Z", "Y", "D", "A"

// The layout chosen for one arrangement: what was drawn and where the tiles go.
struct Arrangement {
  int drawnFamily = 0;  // kept as `lastRecallChoice`, also when `initial` overrides it
  int family = 0;       // 1 ring with centre, 2 ring, 3 arc, 4 grid, 5 figure
  std::string variant;  // "start 90", "pattern 3", "figure K"...
  Positions positions;
};

// `arrangeTiles` without the tiles: draws a family different from `lastChoice`, then its
// variant, for n tiles (figures and grids place seven).
Arrangement chooseArrangement(int n, const LayoutMeasures& m, bool initial, std::optional<int> lastChoice,
                              std::mt19937& rng);

// A uniform draw from 1..n.
int drawFrom(std::mt19937& rng, int n);

}  // namespace tr::scenes
