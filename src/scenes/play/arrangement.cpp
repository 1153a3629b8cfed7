#include "scenes/play/arrangement.hpp"

#include <cmath>
#include <numbers>

#include "ui/formatting.hpp"

namespace tr::scenes {

namespace {

platform::Point onCircle(double cx, double cy, double r, double degrees) {
  const double a = degrees * std::numbers::pi / 180.0;
  return {ui::roundToNthDecimal(cx + r * std::cos(a)), ui::roundToNthDecimal(cy + r * std::sin(a))};
}

Positions around(int n, double cx, double cy, double r, double start, double step) {
  Positions out;
  for (int i = 0; i < n; ++i) out.push_back(onCircle(cx, cy, r, start + i * step));
  return out;
}

struct Offset {
  double dx, dy;
};

const std::vector<std::pair<std::string, std::vector<Offset>>>& figures() {
  static const std::vector<std::pair<std::string, std::vector<Offset>>> table = {
      {"K", {{0, 0}, {1.01, 0}, {2.02, 0}, {1.7, 1.01}, {-1.01, -0.7}, {-1.01, 0.7}, {-2.02, 0}}},
      {"F",
       {{-0.5, 0.5}, {-0.5, 1.51}, {-0.5, 2.51}, {-0.5, -0.51}, {0.51, -1.1}, {1.51, -0.51}, {0.5, 1.1}}},
      {"Z", {{0.7, 1}, {0.2, 2}, {-0.3, 1}, {-0.8, 0}, {0.2, 0}, {1.2, 2}, {-0.3, -1.01}}},
      {"Y", {{0, 0.5}, {0, 1.51}, {0, 2.52}, {-1, -0.1}, {1, -0.1}, {-1.2, -1.11}, {1.2, -1.11}}},
      {"D", {{-0.7, -0.5}, {0.6, -0.2}, {-0.7, 0.5}, {1.0, 1.0}, {-0.7, 1.5}, {0.6, 2.2}, {-0.7, 2.5}}},
      {"A", {{-0.6, -0.5}, {0.6, -0.5}, {-1.1, 0.6}, {1.1, 0.6}, {0, 1.15}, {-1.1, 1.7}, {1.1, 1.7}}},
  };
  return table;
}

}  // namespace

int drawFrom(std::mt19937& rng, int n) { return std::uniform_int_distribution<int>(1, n)(rng); }

Positions placeRingWithCentre(int n, double cx, double cy, double r, double start) {
  if (n < 2) return Positions(n, platform::Point{cx, cy});
  Positions out = around(n - 1, cx, cy, r, start, 360.0 / (n - 1));
  out.push_back({cx, cy});  // the last tile in the middle, not rounded
  return out;
}

Positions placeRing(int n, double cx, double cy, double r, double start) {
  return around(n, cx, cy, r, start, 360.0 / n);
}

Positions placeArc(int n, double cx, double cy, double r, double span, double start) {
  // span / n - 1, not span / (n - 1): the arc runs a little short of its span.
  return around(n, cx, cy, r, start, span / n - 1);
}

Positions placeFigure(double cx, double y0, double tileSize, const std::string& figure) {
  for (const auto& [name, offsets] : figures()) {
    if (name != figure) continue;
    Positions out;
    for (const Offset& o : offsets) out.push_back({cx + o.dx * tileSize, y0 + o.dy * tileSize});
    return out;
  }
  return {};
}

Positions placeGrid(double cx, double gap, double yc, double tileSize, const std::vector<std::string>& rows) {
  const double pitch = tileSize + gap;
  const double left = cx - (7 * tileSize + 6 * gap) / 2 + tileSize / 2;
  const double rowCount = static_cast<double>(rows.size());
  const double top = yc - (rowCount * tileSize + (rowCount - 1) * gap) / 2 + tileSize / 2;
  Positions out;
  for (std::size_t j = 0; j < rows.size(); ++j)
    for (std::size_t c = 0; c < rows[j].size(); ++c)
      if (rows[j][c] == 'X') out.push_back({left + c * pitch, top + j * pitch});
  return out;
}

const std::vector<GridPattern>& gridPatterns() {
  static const std::vector<GridPattern> patterns = {
      {1, {"OOOXOOO", "OOXOXOO", "OXOOOXO", "XOOOOOX"}},
      {5, {"OOXOXOO", "OOXXXOO", "OOXOXOO"}},
      {5, {"OOXXXOO", "OOOXOOO", "OXOXOXO"}},
      {5, {"OOOXOOO", "OOXXXOO", "OXOXOXO"}},
      {1, {"OXOXOXO", "XOXOXOX"}},
      {5, {"OOXOXOO", "OXOXOXO", "OOXOXOO"}},
      {5, {"OOXXXOO", "OOOXOOO", "OOXXXOO"}},
      {5, {"OXOOOXO", "OOOXOOO", "OOOXOOO", "OOOOOOO", "OOXXXOO"}},
  };
  return patterns;
}

const std::vector<std::string>& figureNames() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> out;
    for (const auto& f : figures()) out.push_back(f.first);
    return out;
  }();
  return names;
}

Arrangement chooseArrangement(int n, const LayoutMeasures& m, bool initial, std::optional<int> lastChoice,
                              std::mt19937& rng) {
  Arrangement a;
  do {
    a.drawnFamily = drawFrom(rng, 5);
  } while (lastChoice && a.drawnFamily == *lastChoice);
  a.family = initial ? 1 : a.drawnFamily;
  const double sq = m.squash ? 0.8 : 1;
  const double cx = m.contentWidth / 2;
  const double below = m.bottomOfHeader + m.titleHeight * 1.2 * sq;
  switch (a.family) {
    case 1: {
      const double start = initial ? 90 : 30.0 * (drawFrom(rng, 12) - 1);
      const double r = (m.visibleWidth - m.tileSize) / 3.5 * sq;
      a.variant = "start " + std::to_string(static_cast<int>(start));
      a.positions = placeRingWithCentre(n, cx, below + r, r, start);
      break;
    }
    case 2: {
      const int j = drawFrom(rng, 13) - 1;
      const double start = 180.0 / 7 * (j + 0.5);
      const double r = (m.visibleWidth - m.tileSize) / 3.5 * sq;
      a.variant = "step " + std::to_string(j);
      a.positions = placeRing(n, cx, below + r, r, start);
      break;
    }
    case 3: {
      const double start = drawFrom(rng, 2) == 1 ? 160 : 200;
      const double r = (m.visibleWidth - m.tileSize) / 2.4 * sq;
      a.variant = "start " + std::to_string(static_cast<int>(start));
      a.positions = placeArc(n, cx, below + r, r, 220, start);
      break;
    }
    case 4: {
      const int p = drawFrom(rng, 8);
      const GridPattern& g = gridPatterns()[p - 1];
      a.variant = "pattern " + std::to_string(p);
      a.positions = placeGrid(cx, g.gap, m.visibleHeight / 2 - m.tileSize, m.tileSize, g.rows);
      break;
    }
    default: {
      const std::string& f = figureNames()[drawFrom(rng, 6) - 1];
      a.variant = "figure " + f;
      a.positions = placeFigure(cx, m.visibleHeight / 2 - m.tileSize, m.tileSize, f);
      break;
    }
  }
  return a;
}

}  // namespace tr::scenes
