// A 2D affine transform (pixels from local units) used while walking the display tree.
#pragma once

#include <cmath>

#include "platform/display.hpp"
#include "platform/geometry.hpp"

namespace tr::platform::sdl {

// Maps (x, y) to (a*x + c*y + tx, b*x + d*y + ty).
struct Affine {
  double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

  Point apply(Point p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }

  // this * o: o is applied first.
  Affine then(const Affine& o) const {
    if (o.a == 1 && o.b == 0 && o.c == 0 && o.d == 1)
      return {a, b, c, d, a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
    return {a * o.a + c * o.b, b * o.a + d * o.b,        a * o.c + c * o.d,
            b * o.c + d * o.d, a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
  }
  // True when the transform keeps axis-aligned boxes axis-aligned.
  bool axisAligned() const { return (b == 0 && c == 0) || (a == 0 && d == 0); }
  // Largest stretch of a unit length, for picking curve detail.
  double maxScale() const { return std::max(std::hypot(a, b), std::hypot(c, d)); }

  static Affine translate(double x, double y) { return {1, 0, 0, 1, x, y}; }
  static Affine scale(double sx, double sy) { return {sx, 0, 0, sy, 0, 0}; }
  // Degrees clockwise on a y-down screen.
  static Affine rotate(double degrees) {
    if (degrees == 0) return {};
    const double r = degrees * M_PI / 180.0;
    const double cs = std::cos(r), sn = std::sin(r);
    return {cs, sn, -sn, cs, 0, 0};
  }
};

// Parent units from the object's local units, as DisplayObject::localToParent maps them: scale,
// rotation, then position. Anchors are already in the object's local box (localBounds()).
inline Affine localTransform(const DisplayObject& obj) {
  if (obj.rotation == 0 && obj.xScale == 1 && obj.yScale == 1) return Affine::translate(obj.x, obj.y);
  Affine m = Affine::translate(obj.x, obj.y).then(Affine::rotate(obj.rotation));
  if (obj.xScale != 1 || obj.yScale != 1) m = m.then(Affine::scale(obj.xScale, obj.yScale));
  return m;
}

}  // namespace tr::platform::sdl
