#include "backends/sdl/resample.hpp"

#include <algorithm>
#include <cmath>

namespace tr::platform::sdl {
namespace {

// The source pixels that make one output pixel along an axis, and how much each counts.
struct Taps {
  int first = 0;
  std::vector<float> weights;  // sum to 1
};

std::vector<Taps> tapsFor(int from, int to) {
  std::vector<Taps> taps(static_cast<std::size_t>(to));
  const double ratio = static_cast<double>(from) / to;
  for (int i = 0; i < to; ++i) {
    Taps& t = taps[static_cast<std::size_t>(i)];
    if (to <= from) {
      // The output pixel covers [lo, hi) of the source: whole pixels count 1, the ends their part.
      const double lo = i * ratio, hi = (i + 1) * ratio;
      t.first = static_cast<int>(std::floor(lo));
      const int last = std::min(from - 1, static_cast<int>(std::ceil(hi)) - 1);
      for (int s = t.first; s <= last; ++s) {
        const double cover = std::min<double>(hi, s + 1) - std::max<double>(lo, s);
        t.weights.push_back(static_cast<float>(cover / ratio));
      }
    } else {
      const double centre = (i + 0.5) * ratio - 0.5;
      const int s0 = static_cast<int>(std::floor(centre));
      const float f = static_cast<float>(centre - s0);
      const int a = std::clamp(s0, 0, from - 1), b = std::clamp(s0 + 1, 0, from - 1);
      t.first = a;
      if (a == b) {
        t.weights = {1.0f};
      } else {
        t.weights = {1 - f, f};
      }
    }
  }
  return taps;
}

struct Premultiplied {
  float r = 0, g = 0, b = 0, a = 0;
};

}  // namespace

std::vector<std::uint32_t> resampleArgb(const PixelView& source, int width, int height) {
  std::vector<std::uint32_t> out;
  if (width <= 0 || height <= 0 || source.width <= 0 || source.height <= 0) return out;
  const std::vector<Taps> across = tapsFor(source.width, width), down = tapsFor(source.height, height);

  // Rows first: source.height rows of `width` premultiplied pixels.
  std::vector<Premultiplied> rows(static_cast<std::size_t>(width) * source.height);
  for (int y = 0; y < source.height; ++y) {
    const std::uint32_t* in = source.pixels + static_cast<std::ptrdiff_t>(y) * source.pitch;
    for (int x = 0; x < width; ++x) {
      const Taps& t = across[static_cast<std::size_t>(x)];
      Premultiplied sum;
      for (std::size_t k = 0; k < t.weights.size(); ++k) {
        const std::uint32_t p = in[t.first + static_cast<int>(k)];
        const float a = static_cast<float>(p >> 24) * t.weights[k];
        sum.a += a;
        sum.r += static_cast<float>((p >> 16) & 0xFF) * a;
        sum.g += static_cast<float>((p >> 8) & 0xFF) * a;
        sum.b += static_cast<float>(p & 0xFF) * a;
      }
      rows[static_cast<std::size_t>(y) * width + x] = sum;
    }
  }
  out.resize(static_cast<std::size_t>(width) * height);
  // Half up (the values are never negative), without a library call per channel.
  auto byte = [](float v) { return static_cast<std::uint32_t>(std::clamp(v + 0.5f, 0.0f, 255.0f)); };
  for (int y = 0; y < height; ++y) {
    const Taps& t = down[static_cast<std::size_t>(y)];
    for (int x = 0; x < width; ++x) {
      Premultiplied sum;
      for (std::size_t k = 0; k < t.weights.size(); ++k) {
        const Premultiplied& p = rows[static_cast<std::size_t>(t.first + static_cast<int>(k)) * width + x];
        const float w = t.weights[k];
        sum.a += p.a * w, sum.r += p.r * w, sum.g += p.g * w, sum.b += p.b * w;
      }
      std::uint32_t pixel = 0;
      if (sum.a > 0) {
        pixel =
            byte(sum.a) << 24 | byte(sum.r / sum.a) << 16 | byte(sum.g / sum.a) << 8 | byte(sum.b / sum.a);
      }
      out[static_cast<std::size_t>(y) * width + x] = pixel;
    }
  }
  return out;
}

}  // namespace tr::platform::sdl
