/*
 * Computes outlines, triangles and ray distances from plain numbers, with no state kept between
 * calls. Outlines are lists of points whose last joins back to the first without repeating it;
 * triangulate turns such a list into a fill and strokeTriangles into a border, while
 * distanceToOutline finds where a ray leaves it. The ear clipping rests on one sign convention,
 * shared by the cross product and the signed area.
 */
#include "backends/sdl/shape_mesh.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tr::platform::sdl {
namespace {

// Twice the signed area of the triangle o, a, b, positive when it runs clockwise on a y-down
// screen: (0,0), (1,0), (0,1) gives 1.
double cross(Point o, Point a, Point b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); }

// Shoelace sum, with the same sign as cross: positive for a clockwise outline on a y-down screen.
double signedArea(const std::vector<Point>& poly) {
  double area = 0;
  for (std::size_t i = 0, n = poly.size(); i < n; ++i) {
    const Point& p = poly[i];
    const Point& q = poly[(i + 1) % n];
    area += p.x * q.y - q.x * p.y;
  }
  return area / 2;
}

// Multiplying by orientation (1 or -1) lets the same three tests serve both winding directions.
bool insideTriangle(Point p, Point a, Point b, Point c, double orientation) {
  // Points on an edge count as outside so that shared corners do not block an ear.
  const double eps = 1e-12;
  return orientation * cross(a, b, p) > eps && orientation * cross(b, c, p) > eps &&
         orientation * cross(c, a, p) > eps;
}

// Path without repeated consecutive points (zero-length segments have no direction).
std::vector<Point> withoutRepeats(const std::vector<Point>& path, bool closed) {
  std::vector<Point> out;
  out.reserve(path.size());
  for (const Point& p : path) {
    if (out.empty() || std::hypot(p.x - out.back().x, p.y - out.back().y) > 1e-9) out.push_back(p);
  }
  if (closed && out.size() > 1 &&
      std::hypot(out.front().x - out.back().x, out.front().y - out.back().y) <= 1e-9) {
    // Otherwise the closing segment would have no length, and unitNormal would divide by zero.
    out.pop_back();
  }
  return out;
}

// The direction turned a quarter: a path running right, (1,0), gives (0,1). p and q must differ,
// as the length is divided by.
Point unitNormal(Point p, Point q) {
  const double dx = q.x - p.x, dy = q.y - p.y;
  const double len = std::hypot(dx, dy);
  return {-dy / len, dx / len};
}

// A fixed pseudo-random number in [0, 1) for a ray and a slot: the rays' own character.
double rayConstant(int ray, int slot) {
  const double v = std::sin(ray * 12.9898 + slot * 78.233) * 43758.5453;
  // Subtracting the floor brings negative values into range too: -0.3 becomes 0.7.
  return v - std::floor(v);
}

}  // namespace

int segmentsForPixelRadius(double pixelRadius) {
  // About one segment per 3 pixels of arc, within sensible limits.
  const int n = static_cast<int>(std::ceil(pixelRadius * M_PI / 2 / 3));
  // A radius of 20 gives 10.47, so 11 segments a quarter; a radius of 100 gives 53, held to 32.
  return std::clamp(n, 2, 32);
}

std::vector<Point> circleOutline(Point centre, double radius, int segmentsPerQuarter) {
  const int n = 4 * std::max(1, segmentsPerQuarter);
  std::vector<Point> out;
  out.reserve(n);
  for (int i = 0; i < n; ++i) {
    const double a = 2 * M_PI * i / n;
    out.push_back({centre.x + radius * std::cos(a), centre.y + radius * std::sin(a)});
  }
  return out;
}

std::vector<Point> roundedRectOutline(const Bounds& box, double radius, int segmentsPerQuarter) {
  // A radius too large for the box shrinks to half its shorter side: 30 on a 100 x 40 box becomes
  // 20.
  const double r = std::clamp(radius, 0.0, std::min(box.width(), box.height()) / 2);
  if (r <= 0) return {{box.xMin, box.yMin}, {box.xMax, box.yMin}, {box.xMax, box.yMax}, {box.xMin, box.yMax}};
  const int n = std::max(1, segmentsPerQuarter);
  const Point centres[4] = {{box.xMin + r, box.yMin + r},
                            {box.xMax - r, box.yMin + r},
                            {box.xMax - r, box.yMax - r},
                            {box.xMin + r, box.yMax - r}};
  // With y down, angle pi points left and 1.5 pi up, so the top-left corner starts on the left
  // side and each arc ends where the next straight side begins.
  const double startAngles[4] = {M_PI, 1.5 * M_PI, 0, 0.5 * M_PI};
  std::vector<Point> out;
  out.reserve(4 * (n + 1));
  for (int corner = 0; corner < 4; ++corner) {
    // Both ends of the arc are included, n + 1 points a corner; the straight sides are just the
    // steps between corners. Where a side has shrunk to nothing, the two points there coincide.
    for (int i = 0; i <= n; ++i) {
      const double a = startAngles[corner] + 0.5 * M_PI * i / n;
      out.push_back({centres[corner].x + r * std::cos(a), centres[corner].y + r * std::sin(a)});
    }
  }
  return out;
}

// Cuts off one corner at a time whose triangle holds no other remaining corner. The result indexes
// the polygon as passed in; a square gives (3,0,1), then (1,2,3).
std::vector<int> triangulate(const std::vector<Point>& polygon) {
  std::vector<int> result;
  const int n = static_cast<int>(polygon.size());
  if (n < 3) return result;
  const double area = signedArea(polygon);
  if (std::abs(area) < 1e-12) return result;
  const double orientation = area > 0 ? 1 : -1;

  std::vector<int> remaining(n);
  for (int i = 0; i < n; ++i) remaining[i] = i;
  // Every return below gives n - 2 triangles, the fan included, so this is the exact size.
  result.reserve(3 * (n - 2));

  std::size_t guard = 0;
  std::size_t i = 0;
  while (remaining.size() > 3) {
    const std::size_t m = remaining.size();
    const int ia = remaining[(i + m - 1) % m], ib = remaining[i % m], ic = remaining[(i + 1) % m];
    const Point a = polygon[ia], b = polygon[ib], c = polygon[ic];
    // A corner that bends inward or lies on a straight line cannot be cut.
    bool ear = orientation * cross(a, b, c) > 1e-12;
    for (std::size_t k = 0; ear && k < m; ++k) {
      const int ik = remaining[k];
      if (ik == ia || ik == ib || ik == ic) continue;
      if (insideTriangle(polygon[ik], a, b, c, orientation)) ear = false;
    }
    if (ear) {
      result.insert(result.end(), {ia, ib, ic});
      remaining.erase(remaining.begin() + static_cast<long>(i % m));
      // Cutting a corner can turn its neighbours into ears, so the count of failures starts over.
      guard = 0;
      if (i >= remaining.size()) i = 0;
      continue;
    }
    i = (i + 1) % m;
    // By now each remaining corner has failed since the last cut, so going round again would never
    // end.
    if (++guard > m) {
      // No ear left (self-touching or collinear leftovers): close what remains as a fan.
      for (std::size_t k = 1; k + 1 < remaining.size(); ++k) {
        result.insert(result.end(), {remaining[0], remaining[k], remaining[k + 1]});
      }
      return result;
    }
  }
  result.insert(result.end(), {remaining[0], remaining[1], remaining[2]});
  return result;
}

// Moves each path point half the width to either side, then joins the pairs with two triangles a
// segment. A path with fewer than two distinct points gives nothing.
std::vector<Point> strokeTriangles(const std::vector<Point>& rawPath, bool closed, double width) {
  std::vector<Point> tris;
  if (width <= 0) return tris;
  const std::vector<Point> path = withoutRepeats(rawPath, closed);
  const std::size_t n = path.size();
  if (n < 2) return tris;
  const double half = width / 2;
  const std::size_t segments = closed ? n : n - 1;

  std::vector<Point> left(n), right(n);
  for (std::size_t i = 0; i < n; ++i) {
    const bool hasPrev = closed || i > 0;
    const bool hasNext = closed || i + 1 < n;
    Point offset;
    if (hasPrev && hasNext) {
      const Point n1 = unitNormal(path[(i + n - 1) % n], path[i]);
      const Point n2 = unitNormal(path[i], path[(i + 1) % n]);
      Point m{n1.x + n2.x, n1.y + n2.y};
      const double mlen = std::hypot(m.x, m.y);
      // Opposite normals cancel out, leaving no direction to divide by.
      if (mlen < 1e-9) {
        offset = {n1.x * half, n1.y * half};  // the path turns straight back
      } else {
        // The dot product of m and n1 is the cosine of half the turn, and dividing by it keeps the
        // band's width through the corner. At a right angle with width 10, 5 / 0.707 gives 7.07;
        // the limit there is 20.
        m = {m.x / mlen, m.y / mlen};
        // Mitre length, limited so sharp corners do not spike far out.
        const double len = std::min(half / std::max(m.x * n1.x + m.y * n1.y, 1e-9), 4 * half);
        offset = {m.x * len, m.y * len};
      }
    } else if (hasNext) {
      // An open end is cut square at its point, with no cap beyond it.
      const Point nn = unitNormal(path[i], path[i + 1]);
      offset = {nn.x * half, nn.y * half};
    } else {
      const Point nn = unitNormal(path[i - 1], path[i]);
      offset = {nn.x * half, nn.y * half};
    }
    // Both segments meeting at a point share this pair, so the band has no gap at the corner.
    left[i] = {path[i].x + offset.x, path[i].y + offset.y};
    right[i] = {path[i].x - offset.x, path[i].y - offset.y};
  }
  tris.reserve(segments * 6);
  for (std::size_t s = 0; s < segments; ++s) {
    const std::size_t j = (s + 1) % n;
    tris.insert(tris.end(), {left[s], left[j], right[j], left[s], right[j], right[s]});
  }
  return tris;
}

// Depends on the seed and fixed constants alone. Each property draws on its own slots, so changing
// a slot number changes the look of the rays.
std::vector<SunbeamRay> sunbeamRays(double seed) {
  std::vector<SunbeamRay> rays;
  rays.reserve(kSunbeamRayCount);
  const double spacing = 2 * M_PI / kSunbeamRayCount;
  for (int i = 0; i < kSunbeamRayCount; ++i) {
    // Each ray sways, breathes and brightens at its own slow rate, all smooth in the seed.
    const double centre =
        spacing * (i + 0.6 * (rayConstant(i, 0) - 0.5)) +
        0.3 * spacing * std::sin(seed * (0.6 + rayConstant(i, 1)) + 2 * M_PI * rayConstant(i, 2));
    // Stays between 0.06 and 0.26 of the spacing, so a ray never closes or turns inside out.
    const double halfWidth =
        spacing * (0.16 + 0.1 * std::sin(seed * (0.5 + rayConstant(i, 3)) + 2 * M_PI * rayConstant(i, 4)));
    // Ranges from 0.1 to 1, so no ray goes fully dark.
    const double intensity =
        0.55 + 0.45 * std::sin(seed * (0.4 + rayConstant(i, 5)) + 2 * M_PI * rayConstant(i, 6));
    // Angles are not wrapped into one turn: ray 0 starts below zero.
    rays.push_back({centre - halfWidth, centre + halfWidth, intensity});
  }
  return rays;
}

// Solves origin + t * dir = p + s * e for each edge and keeps the nearest hit. From (0,0) along
// (1,0), the edge (2,-1) to (2,1) gives t = 2, s = 0.5. t is a distance only while dir has length
// 1.
double distanceToOutline(const std::vector<Point>& outline, Point origin, Point dir) {
  double best = std::numeric_limits<double>::infinity();
  for (std::size_t i = 0, n = outline.size(); i < n; ++i) {
    const Point p = outline[i];
    const Point q = outline[(i + 1) % n];
    const Point e{q.x - p.x, q.y - p.y};
    const double denom = dir.x * e.y - dir.y * e.x;
    // A parallel edge has no single crossing point, and the division below would blow up.
    if (std::abs(denom) < 1e-12) continue;
    const Point w{p.x - origin.x, p.y - origin.y};
    const double t = (w.x * e.y - w.y * e.x) / denom;
    const double s = (w.x * dir.y - w.y * dir.x) / denom;
    // Both ends of an edge count, so a ray through a corner is not lost between two edges; hits
    // behind the origin are dropped.
    if (t > 0 && s >= 0 && s <= 1) best = std::min(best, t);
  }
  return std::isinf(best) ? 0 : best;
}

}  // namespace tr::platform::sdl
