// The tile layouts: the five placement functions and the draw of a family.
#include "scenes/play/arrangement.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

namespace tr::scenes {
namespace {

constexpr double kT = 36;

// The width of 270 puts the centre at x = 135, which the tests below use as a literal.
LayoutMeasures measures(bool squash = false) {
  LayoutMeasures m;
  m.contentWidth = m.visibleWidth = 270;
  m.visibleHeight = 480;
  m.tileSize = kT;
  m.bottomOfHeader = 60;
  m.titleHeight = 50;
  m.squash = squash;
  return m;
}

TEST(Arrangement, EveryVisitStartsWithTheRingWithCentreAt90Degrees) {
  std::mt19937 rng(7);
  for (std::optional<int> last : {std::optional<int>{}, std::optional<int>{1}, std::optional<int>{4}}) {
    const Arrangement a = chooseArrangement(7, measures(), true, last, rng);
    EXPECT_EQ(a.family, 1);
    // With no last family the comparison is against 0, which is no family's number, so that round
    // can't fail here.
    EXPECT_NE(a.drawnFamily, last.value_or(0));  // the drawn family is kept, not 1
    ASSERT_EQ(a.positions.size(), 7u);
    const platform::Point centre = a.positions[6];
    EXPECT_EQ(centre.x, 135);
    EXPECT_EQ(a.positions[0].x, centre.x);  // tile 1 straight below the middle one
    EXPECT_GT(a.positions[0].y, centre.y);
    // With these measures r is 234 / 3.5 = 66.857, and the centre's y is 60 + 60 + 66.857 =
    // 186.857. The centre keeps its fraction; only the tiles on the ring are rounded.
    const double r = (270 - kT) / 3.5;
    EXPECT_NEAR(centre.y, 60 + 50 * 1.2 + r, 1e-9);
    for (int i = 0; i < 6; ++i) {
      const double angle = (90 + 60 * i) * M_PI / 180;
      // floor(v + 0.5) rounds halves upwards, also for negative values, unlike std::round. Tile 1
      // lands at y = floor(186.857 + 66.857 + 0.5) = 254.
      EXPECT_EQ(a.positions[i].x, std::floor(135 + r * std::cos(angle) + 0.5)) << i;
      EXPECT_EQ(a.positions[i].y, std::floor(centre.y + r * std::sin(angle) + 0.5)) << i;
    }
  }
}

TEST(Arrangement, ConsecutiveRecallsNeverRepeatAFamilyAndAllFiveAppear) {
  std::mt19937 rng(11);
  std::optional<int> last;
  std::set<int> seen;
  for (int i = 0; i < 300; ++i) {
    const Arrangement a = chooseArrangement(7, measures(), false, last, rng);
    if (last) {
      EXPECT_NE(a.family, *last);
    }
    EXPECT_EQ(a.family, a.drawnFamily);
    EXPECT_EQ(a.positions.size(), 7u) << a.variant;
    // Feeding the drawn family back in is what rules out a repeat on the next draw. On a recall
    // the drawn family is also the one used, unlike at the start of a visit.
    last = a.drawnFamily;
    seen.insert(a.family);
  }
  EXPECT_EQ(seen.size(), 5u);
}

TEST(Arrangement, SquashShrinksRingsAndArcsButNotGridsOrFigures) {
  const LayoutMeasures normal = measures(false), squashed = measures(true);
  struct Case {
    int family;
    double radiusDivisor;
  };
  for (const Case c : {Case{1, 3.5}, Case{2, 3.5}, Case{3, 2.4}}) {
    for (const LayoutMeasures& m : {normal, squashed}) {
      // Draw until the family comes up; its first tile lies on the circle of the expected radius.
      std::mt19937 rng(3);
      Arrangement a;
      // Passing no last family keeps every draw open to the wanted family, so the loop can end.
      do a = chooseArrangement(7, m, false, std::nullopt, rng);
      while (a.family != c.family);
      const double sq = m.squash ? 0.8 : 1;
      const double r = (270 - kT) / c.radiusDivisor * sq;
      // Squash scales the title's share and the radius, but not the header. For the rings r goes
      // from 66.857 to 53.486 and the centre's y from 186.857 to 161.486.
      const double cy = 60 + 50 * 1.2 * sq + r;
      const double d = std::hypot(a.positions[0].x - 135, a.positions[0].y - cy);
      // Rounding shifts each coordinate by up to 0.5, so the distance can be off by about 0.71; a
      // tolerance of 1 covers that.
      EXPECT_NEAR(d, r, 1.0) << c.family << " squash " << m.squash;
    }
  }
  EXPECT_EQ(placeGrid(135, 5, 200, kT, gridPatterns()[1].rows).size(), 7u);
}

TEST(Arrangement, ArcStepsBySpanOverNMinusOne) {
  const Positions p = placeArc(7, 135, 200, 100, 220, 160);
  // The step is span / n less one degree, not span / (n - 1), which would be 36.67. The seventh
  // tile therefore sits at 160 + 6 * 30.43 = 342.57 degrees.
  const double step = 220.0 / 7 - 1;  // about 30.43 degrees
  for (int i = 0; i < 7; ++i) {
    const double a = (160 + i * step) * M_PI / 180;
    EXPECT_EQ(p[i].x, std::floor(135 + 100 * std::cos(a) + 0.5)) << i;
    EXPECT_EQ(p[i].y, std::floor(200 + 100 * std::sin(a) + 0.5)) << i;
  }
}

TEST(Arrangement, GridsHaveSevenCellsOnTheirPitchCentredOnYc) {
  ASSERT_EQ(gridPatterns().size(), 8u);
  for (std::size_t i = 0; i < gridPatterns().size(); ++i) {
    const GridPattern& g = gridPatterns()[i];
    EXPECT_EQ(g.gap, (i == 0 || i == 4) ? 1 : 5) << "pattern " << i + 1;
    const Positions p = placeGrid(135, g.gap, 200, kT, g.rows);
    ASSERT_EQ(p.size(), 7u) << "pattern " << i + 1;
    const double rows = static_cast<double>(g.rows.size());
    const double top = 200 - (rows * kT + (rows - 1) * g.gap) / 2 + kT / 2;
    // The left edge is reckoned from a full seven columns however few cells a row fills. Gap 5
    // gives 135 - 282 / 2 + 18 = 12, gap 1 gives 24.
    const double left = 135 - (7 * kT + 6 * g.gap) / 2 + kT / 2;
    // Reading order: the first X of the first row.
    const auto firstX = static_cast<double>(g.rows[0].find('X'));
    EXPECT_DOUBLE_EQ(p[0].x, left + firstX * (kT + g.gap));
    EXPECT_DOUBLE_EQ(p[0].y, top);
  }
  // Pattern 1: a V of 4 rows with one gap unit: the last tile at the bottom right corner.
  const Positions v = placeGrid(135, 1, 200, kT, gridPatterns()[0].rows);
  // Column 7 is three pitches right of the centre, 135 + 3 * 37 = 246. Four rows centred on 200
  // put the last one 1.5 pitches down, at 255.5.
  EXPECT_DOUBLE_EQ(v[6].x, 135 + 3 * (kT + 1));
  EXPECT_DOUBLE_EQ(v[6].y, 200 + 1.5 * (kT + 1));
}

TEST(Arrangement, FiguresFromTheirTables) {
  ASSERT_EQ(figureNames(), (std::vector<std::string>{"K", "F", "Z", "Y", "D", "A"}));
  struct Case {
    std::string figure;
    int tile;  // 1-based
    double dx, dy;
  };
  const Case cases[] = {{"K", 3, 2.02, 0}, {"F", 5, 0.51, -1.1}, {"Z", 7, -0.3, -1.01},
                        {"Y", 1, 0, 0.5},  {"D", 4, 1.0, 1.0},   {"A", 5, 0, 1.15}};
  for (const Case& c : cases) {
    const Positions p = placeFigure(135, 204, kT, c.figure);
    ASSERT_EQ(p.size(), 7u) << c.figure;
    // Table offsets are in tile sizes from the centre and are not rounded: tile 3 of K is at 135 +
    // 2.02 * 36 = 207.72.
    EXPECT_DOUBLE_EQ(p[c.tile - 1].x, 135 + c.dx * kT) << c.figure;
    EXPECT_DOUBLE_EQ(p[c.tile - 1].y, 204 + c.dy * kT) << c.figure;
  }
  // An unknown name yields no positions at all, so callers must be ready for an empty list.
  EXPECT_TRUE(placeFigure(135, 204, kT, "Q").empty());
}

TEST(Arrangement, RingsForOtherCounts) {
  // Angles run right, down, left, up because y grows downwards. Exact comparison works only
  // because the placement rounds away the tiny residue of cos and sin.
  EXPECT_EQ(placeRing(4, 0, 0, 10, 0), (Positions{{10, 0}, {0, 10}, {-10, 0}, {0, -10}}));
  // The centre tile counts towards n and comes last, so of three tiles two share the ring, 180
  // degrees apart.
  const Positions withCentre = placeRingWithCentre(3, 0, 0, 10, 90);
  EXPECT_EQ(withCentre, (Positions{{0, 10}, {0, -10}, {0, 0}}));
}

}  // namespace
}  // namespace tr::scenes
