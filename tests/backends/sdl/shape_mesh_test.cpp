// The shape geometry behind the renderer: triangulation, strokes, outlines and sunbeam rays.
#include "backends/sdl/shape_mesh.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace tr::platform::sdl {
namespace {

double triangleArea(Point a, Point b, Point c) {
  return std::abs((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x)) / 2;
}

double polygonArea(const std::vector<Point>& p) {
  double s = 0;
  for (std::size_t i = 0; i < p.size(); ++i) {
    const Point& a = p[i];
    const Point& b = p[(i + 1) % p.size()];
    s += a.x * b.y - b.x * a.y;
  }
  return std::abs(s) / 2;
}

TEST(ShapeMesh, TriangulationCoversSimplePolygonsExactly) {
  const std::vector<std::vector<Point>> polygons = {
      {{0, 0}, {10, 0}, {0, 10}},                                                    // triangle
      {{0, 0}, {10, 0}, {10, 10}, {0, 10}},                                          // square
      {{0, 0}, {0, 10}, {10, 10}, {10, 0}},                                          // the other winding
      {{0, 0}, {40, 0}, {40, 40}, {20, 10}, {0, 40}},                                // concave notch
      {{0, 0}, {30, 0}, {30, 30}, {20, 30}, {20, 10}, {10, 10}, {10, 30}, {0, 30}},  // U shape
  };
  for (const auto& poly : polygons) {
    const std::vector<int> tris = triangulate(poly);
    ASSERT_EQ(tris.size(), 3 * (poly.size() - 2));
    double sum = 0;
    for (std::size_t i = 0; i < tris.size(); i += 3)
      sum += triangleArea(poly[tris[i]], poly[tris[i + 1]], poly[tris[i + 2]]);
    EXPECT_NEAR(sum, polygonArea(poly), 1e-9);  // no overlap, no gap
  }
}

TEST(ShapeMesh, DegeneratePolygonsGiveNothing) {
  EXPECT_TRUE(triangulate({}).empty());
  EXPECT_TRUE(triangulate({{0, 0}, {1, 1}}).empty());
  EXPECT_TRUE(triangulate({{0, 0}, {1, 1}, {2, 2}}).empty());  // a line
}

TEST(ShapeMesh, StrokeAreaIsLengthTimesWidth) {
  auto area = [](const std::vector<Point>& t) {
    double s = 0;
    for (std::size_t i = 0; i < t.size(); i += 3) s += triangleArea(t[i], t[i + 1], t[i + 2]);
    return s;
  };
  EXPECT_NEAR(area(strokeTriangles({{0, 0}, {100, 0}}, false, 4)), 400, 1e-6);
  // A closed square's band: outer 12x12 minus inner 8x8.
  EXPECT_NEAR(area(strokeTriangles({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, true, 2)), 144 - 64, 1e-6);
  EXPECT_TRUE(strokeTriangles({{5, 5}, {5, 5}}, false, 3).empty());  // no length
  EXPECT_TRUE(strokeTriangles({{0, 0}, {5, 5}}, false, 0).empty());
}

TEST(ShapeMesh, OutlinesStayOnTheirCurves) {
  const auto circle = circleOutline({3, 4}, 10, 6);
  ASSERT_EQ(circle.size(), 24u);
  for (const Point& p : circle) EXPECT_NEAR(std::hypot(p.x - 3, p.y - 4), 10, 1e-9);
  const Bounds box{0, 0, 40, 20};
  const auto rounded = roundedRectOutline(box, 5, 4);
  ASSERT_EQ(rounded.size(), 20u);  // four corners of five points each
  int onArcs = 0;
  for (const Point& p : rounded) {
    EXPECT_TRUE(box.contains(p));
    // Within a corner's square the point lies on that corner's arc.
    const double cx = p.x < 5 ? 5 : p.x > 35 ? 35 : p.x, cy = p.y < 5 ? 5 : p.y > 15 ? 15 : p.y;
    if ((p.x < 5 || p.x > 35) && (p.y < 5 || p.y > 15)) {
      EXPECT_NEAR(std::hypot(p.x - cx, p.y - cy), 5, 1e-9);
      ++onArcs;
    }
  }
  EXPECT_GE(onArcs, 12);  // at least the three inner points of each corner
  EXPECT_EQ(roundedRectOutline(box, 0, 4).size(), 4u);
  // A radius beyond half the short side is clamped: the ends become half circles.
  const auto clamped = roundedRectOutline(box, 50, 4);
  ASSERT_EQ(clamped.size(), 20u);
  for (const Point& p : clamped) EXPECT_TRUE(box.contains(p));
}

TEST(ShapeMesh, DistanceToOutline) {
  const std::vector<Point> square{{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  EXPECT_NEAR(distanceToOutline(square, {5, 5}, {1, 0}), 5, 1e-9);
  EXPECT_NEAR(distanceToOutline(square, {2, 5}, {-1, 0}), 2, 1e-9);
  EXPECT_NEAR(distanceToOutline(square, {5, 5}, {M_SQRT1_2, M_SQRT1_2}), 5 * M_SQRT2, 1e-9);
  EXPECT_EQ(distanceToOutline(square, {20, 5}, {1, 0}), 0);  // outside, looking away
}

TEST(ShapeMesh, SunbeamRaysAreDeterministicAndSmoothInTheSeed) {
  const auto a = sunbeamRays(3.0);
  const auto same = sunbeamRays(3.0);
  const auto near = sunbeamRays(3.001);
  const auto far = sunbeamRays(7.0);
  ASSERT_EQ(a.size(), static_cast<std::size_t>(kSunbeamRayCount));
  double nearShift = 0, farShift = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    EXPECT_EQ(a[i].startAngle, same[i].startAngle);
    EXPECT_EQ(a[i].intensity, same[i].intensity);
    EXPECT_LT(a[i].startAngle, a[i].endAngle);
    EXPECT_GE(a[i].intensity, 0);
    EXPECT_LE(a[i].intensity, 1);
    nearShift = std::max(nearShift, std::abs(near[i].startAngle - a[i].startAngle) +
                                        std::abs(near[i].intensity - a[i].intensity));
    farShift = std::max(farShift, std::abs(far[i].startAngle - a[i].startAngle) +
                                      std::abs(far[i].intensity - a[i].intensity));
  }
  EXPECT_LT(nearShift, 0.01);
  EXPECT_GT(farShift, 0.1);
}

}  // namespace
}  // namespace tr::platform::sdl
