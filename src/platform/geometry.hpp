// Plain value types shared by the whole platform layer: points, boxes and colours in content units.
#pragma once

#include <algorithm>

namespace tr::platform {

struct Point {
  double x = 0;
  double y = 0;
  bool operator==(const Point&) const = default;
};

// An axis-aligned box, in content units unless a comment says otherwise.
struct Bounds {
  double xMin = 0, yMin = 0, xMax = 0, yMax = 0;

  double width() const { return xMax - xMin; }
  double height() const { return yMax - yMin; }
  bool contains(Point p) const { return p.x >= xMin && p.x <= xMax && p.y >= yMin && p.y <= yMax; }
  bool empty() const { return xMax < xMin || yMax < yMin; }
  Bounds united(const Bounds& o) const {
    if (empty()) return o;
    if (o.empty()) return *this;
    return {std::min(xMin, o.xMin), std::min(yMin, o.yMin), std::max(xMax, o.xMax), std::max(yMax, o.yMax)};
  }
  static Bounds none() { return {1, 1, 0, 0}; }
};

// Red, green, blue and opacity, each from 0 to 1.
struct Color {
  double r = 1, g = 1, b = 1, a = 1;
};

}  // namespace tr::platform
