// Owns nothing: the pixel arithmetic and the hash that the display renderer's parts share.
#pragma once

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "backends/sdl/affine.hpp"
#include "platform/display.hpp"

namespace tr::platform::sdl {

// Half up to the nearest whole pixel, without a library call (thousands of these a frame).
inline int roundPixel(double v) {
  const double t = v + 0.5;
  const int i = static_cast<int>(t);
  return i - (t < i ? 1 : 0);
}

// The whole-pixel box of an axis-aligned box through m (corners rounded, so neighbours meet).
inline SDL_Rect pixelBox(const Affine& m, const Bounds& b) {
  const Point p0 = m.apply({b.xMin, b.yMin}), p1 = m.apply({b.xMax, b.yMax});
  const int x0 = roundPixel(std::min(p0.x, p1.x)), x1 = roundPixel(std::max(p0.x, p1.x));
  const int y0 = roundPixel(std::min(p0.y, p1.y)), y1 = roundPixel(std::max(p0.y, p1.y));
  return {x0, y0, x1 - x0, y1 - y0};
}

// Half up, as lround does for these non-negative values, without the library call.
inline Uint8 channel(double v) { return static_cast<Uint8>(std::clamp(v, 0.0, 1.0) * 255 + 0.5); }

// A rectangle drawn as a plain opaque fill: square corners, no rays, no visible stroke, solid.
inline bool isOpaqueFill(const RectShape& rect, double alpha) {
  return rect.cornerRadius <= 0 && !rect.sunbeam && rect.fill.a * alpha >= 1 &&
         !(rect.strokeWidth > 0 && rect.stroke.a * alpha > 0);
}

// Everything a cache reads of what it draws, hashed: the same hash draws the same pixels.
struct Hasher {
  std::uint64_t h = 1469598103934665603ULL;
  void add(std::uint64_t v) { h ^= v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2); }
  void add(double v) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, &v, sizeof bits);
    add(bits);
  }
  void add(const Color& c) { add(c.r), add(c.g), add(c.b), add(c.a); }
};

}  // namespace tr::platform::sdl
