#include "backends/sdl/sunbeam_image.hpp"

#include <algorithm>
#include <cmath>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "backends/sdl/shape_mesh.hpp"

namespace tr::platform::sdl {
namespace {

constexpr double kTwoPi = 2 * M_PI;
constexpr int kEdgeBins = 1024;  // the outline's distance by angle, interpolated between bins

// atan2 to about 1e-5 rad: a screen of pixels each needs one whenever the disc grows.
inline double fastAtan2(double y, double x) {
  const double ax = std::abs(x), ay = std::abs(y);
  const double hi = std::max(ax, ay);
  if (hi == 0) return 0;
  const double z = std::min(ax, ay) / hi, z2 = z * z;
  double a = z * (0.9998660 + z2 * (-0.3302995 + z2 * (0.1801410 + z2 * (-0.0851330 + z2 * 0.0208351))));
  if (ay > ax) a = M_PI / 2 - a;
  if (x < 0) a = M_PI - a;
  return y < 0 ? -a : a;
}

inline double smoothstep(double v) {
  v = std::clamp(v, 0.0, 1.0);
  return v * v * (3 - 2 * v);
}

}  // namespace

bool SunbeamImage::samePlacement(const SunbeamPlacement& p) const {
  const SunbeamPlacement& q = placed_;
  return havePlacement_ && p.m.a == q.m.a && p.m.b == q.m.b && p.m.c == q.m.c && p.m.d == q.m.d &&
         p.m.tx == q.m.tx && p.m.ty == q.m.ty && p.centre.x == q.centre.x && p.centre.y == q.centre.y &&
         p.stretchX == q.stretchX && p.stretchY == q.stretchY && p.x == q.x && p.y == q.y && p.w == q.w &&
         p.h == q.h && p.opacity == q.opacity && p.outline.size() == q.outline.size() &&
         std::equal(p.outline.begin(), p.outline.end(), q.outline.begin(),
                    [](const Point& a, const Point& b) { return a.x == b.x && a.y == b.y; });
}

bool SunbeamImage::place(const SunbeamPlacement& p) {
  if (samePlacement(p)) return valid_;
  placed_ = p;
  havePlacement_ = true;
  valid_ = false;
  base_.clear();
  gain_.clear();
  blockBin_.clear();
  spans_.clear();
  if (p.w <= 0 || p.h <= 0 || p.m.a <= 0 || p.m.d <= 0 || p.m.b != 0 || p.m.c != 0) return false;
  if (distanceToOutline(p.outline, p.centre, {1, 0}) <= 0) return false;

  // How far the outline lies from the centre, by angle in the rays' own (stretched) space.
  std::vector<double> edge(kEdgeBins + 1);
  for (int i = 0; i < kEdgeBins; ++i) {
    // A direction straight through a corner of the outline can miss both its sides: nudged.
    for (double nudge : {0.0, 1e-6, -1e-6}) {
      const double angle = kTwoPi * i / kEdgeBins + nudge;
      Point dir{std::cos(angle) * p.stretchX, std::sin(angle) * p.stretchY};
      const double len = std::hypot(dir.x, dir.y);
      edge[i] = len > 0 ? distanceToOutline(p.outline, p.centre, {dir.x / len, dir.y / len}) : 0;
      if (edge[i] > 0) break;
    }
  }
  edge[kEdgeBins] = edge[0];

  // The glow under the rays and the rays' full strength, by the share of the way to the edge:
  // 0.35 to 0.21 and 0.9 to 0.25 from centre to rim, as the geometry's vertex colours give.
  const double op = std::clamp(p.opacity, 0.0, 1.0);
  const double pixelsPerUnit = std::min(p.m.a, p.m.d);
  const double unitsX = 1 / p.m.a, unitsY = 1 / p.m.d, towardsX = 1 / p.stretchX, towardsY = 1 / p.stretchY;
  // The angle at the middle of each 2x2 block, and how far the outline lies that way: a pixel's
  // share of the way to the edge uses its block's, which changes little over two pixels.
  blockW_ = (p.w + 1) / 2;
  const int blockH = (p.h + 1) / 2;
  blockBin_.assign(static_cast<std::size_t>(blockW_) * blockH, 0);
  std::vector<float> blockReach(static_cast<std::size_t>(blockW_) * blockH);
  for (int by = 0; by < blockH; ++by) {
    const double dy = (p.y + 2 * by + 1 - p.m.ty) * unitsY - p.centre.y;
    for (int bx = 0; bx < blockW_; ++bx) {
      const double dx = (p.x + 2 * bx + 1 - p.m.tx) * unitsX - p.centre.x;
      double angle = fastAtan2(dy * towardsY, dx * towardsX);
      if (angle < 0) angle += kTwoPi;
      const std::size_t at = static_cast<std::size_t>(by) * blockW_ + bx;
      blockBin_[at] =
          static_cast<std::uint16_t>(static_cast<int>(angle * (kAngleBins / kTwoPi)) & (kAngleBins - 1));
      const double e = angle * (kEdgeBins / kTwoPi);
      const int e0 = std::min(static_cast<int>(e), kEdgeBins - 1);
      blockReach[at] = static_cast<float>(edge[e0] + (edge[e0 + 1] - edge[e0]) * (e - e0));
    }
  }

  // The glow and the rays' full strength by the share of the way to the edge, in steps.
  constexpr int kSteps = 1024;
  std::vector<float> glowAt(kSteps + 1), rayAt(kSteps + 1);
  for (int i = 0; i <= kSteps; ++i) {
    const double t = static_cast<double>(i) / kSteps;
    const double glow = 0.35 * (1 - 0.4 * t) * op;
    glowAt[i] = static_cast<float>(glow * 255);
    rayAt[i] = static_cast<float>((1 - glow) * (0.9 - 0.65 * t) * op * 255);
  }
  const std::size_t pixels = static_cast<std::size_t>(p.w) * p.h;
  base_.assign(pixels, 0);
  gain_.assign(pixels, 0);
  spans_.assign(p.h, {});
  for (int row = 0; row < p.h; ++row) {
    const double dy = (p.y + row + 0.5 - p.m.ty) * unitsY - p.centre.y;
    const std::size_t at0 = static_cast<std::size_t>(row) * p.w;
    const float* reachRow = &blockReach[static_cast<std::size_t>(row / 2) * blockW_];
    Span span{p.w, 0};
    for (int col = 0; col < p.w; ++col) {
      const double dx = (p.x + col + 0.5 - p.m.tx) * unitsX - p.centre.x;
      const double reach = reachRow[col / 2];
      const double r = std::sqrt(dx * dx + dy * dy);
      // Half a pixel of soft edge either side of the outline.
      const double coverage = std::clamp(0.5 + (reach - r) * pixelsPerUnit, 0.0, 1.0);
      if (coverage <= 0 || reach <= 0) continue;
      const int step = static_cast<int>(std::min(r / reach, 1.0) * kSteps + 0.5);
      base_[at0 + col] = static_cast<std::uint8_t>(glowAt[step] * coverage + 0.5);
      gain_[at0 + col] = static_cast<std::uint8_t>(rayAt[step] * coverage + 0.5);
      span.begin = std::min(span.begin, col);
      span.end = col + 1;
    }
    spans_[row] = span;
  }
  // Per-pixel angles near the centre.
  constexpr int kCentreReach = 128;
  const int cx = static_cast<int>(std::floor(p.m.a * p.centre.x + p.m.tx)) - p.x;
  const int cy = static_cast<int>(std::floor(p.m.d * p.centre.y + p.m.ty)) - p.y;
  centreX_ = std::clamp(cx - kCentreReach, 0, p.w), centreY_ = std::clamp(cy - kCentreReach, 0, p.h);
  centreW_ = std::clamp(cx + kCentreReach, 0, p.w) - centreX_;
  centreH_ = std::clamp(cy + kCentreReach, 0, p.h) - centreY_;
  centreBin_.assign(static_cast<std::size_t>(centreW_) * centreH_, 0);
  for (int row = 0; row < centreH_; ++row) {
    const double dy = (p.y + centreY_ + row + 0.5 - p.m.ty) / p.m.d - p.centre.y;
    for (int col = 0; col < centreW_; ++col) {
      const double dx = (p.x + centreX_ + col + 0.5 - p.m.tx) / p.m.a - p.centre.x;
      double angle = fastAtan2(dy / p.stretchY, dx / p.stretchX);
      if (angle < 0) angle += kTwoPi;
      centreBin_[static_cast<std::size_t>(row) * centreW_ + col] =
          static_cast<std::uint16_t>(static_cast<int>(angle / kTwoPi * kAngleBins) & (kAngleBins - 1));
    }
  }
  ++tableBuilds_;
  valid_ = true;
  return true;
}

void SunbeamImage::setSeed(double seed) {
  if (haveSeed_ && seed == seed_) return;
  seed_ = seed;
  haveSeed_ = true;
  // What is left of the glow's light after each ray over it: rays that overlap add up as the
  // geometry's blended wedges do.
  std::vector<float> through(kAngleBins, 1.0f);
  for (const SunbeamRay& ray : sunbeamRays(seed)) {
    const double half = (ray.endAngle - ray.startAngle) / 2;
    if (half <= 0) continue;
    const double soft = half * 0.2;  // each side fades in over this much, centred on the edge
    const double from = ray.startAngle - soft, to = ray.endAngle + soft;
    const int b0 = static_cast<int>(std::floor(from / kTwoPi * kAngleBins));
    const int b1 = static_cast<int>(std::ceil(to / kTwoPi * kAngleBins));
    for (int b = b0; b <= b1; ++b) {
      const double angle = (b + 0.5) * kTwoPi / kAngleBins;
      const double w =
          std::min(smoothstep((angle - from) / (2 * soft)), smoothstep((to - angle) / (2 * soft)));
      const int bin = ((b % kAngleBins) + kAngleBins) % kAngleBins;
      through[bin] *= static_cast<float>(1 - ray.intensity * w);
    }
  }
  rays_.resize(kAngleBins);
  for (int i = 0; i < kAngleBins; ++i)
    rays_[i] = static_cast<std::uint16_t>(std::clamp((1 - through[i]) * 256.0f + 0.5f, 0.0f, 256.0f));
  ++seedBuilds_;
}

namespace {

// 0 to 256 from a pixel's two bytes and the rays' brightness at its angle.
inline std::uint32_t alphaOf(std::uint32_t base, std::uint32_t gain, std::uint32_t rays) {
  const std::uint32_t a = base + ((gain * rays) >> 8);
  return a + (a >> 7);
}

inline std::uint32_t blendPixel(std::uint32_t d, std::uint32_t crb, std::uint32_t cag, std::uint32_t a) {
  const std::uint32_t keep = 256 - a;
  const std::uint32_t rb = ((crb * a + (d & 0xFF00FF) * keep) >> 8) & 0xFF00FF;
  const std::uint32_t ag = (cag * a + ((d >> 8) & 0xFF00FF) * keep) & 0xFF00FF00;
  return rb | ag;
}

}  // namespace

void SunbeamImage::blendInto(std::uint32_t* corner, int pitch, std::uint32_t colour) const {
  if (!valid_ || rays_.empty()) return;
  const std::uint32_t crb = colour & 0xFF00FF, cag = (colour >> 8) & 0xFF00FF;
  const std::uint16_t* rays = rays_.data();
  // The rays' brightness for each block of a row pair, each one twice: one per pixel.
  std::vector<std::uint16_t> shine(static_cast<std::size_t>(blockW_) * 2 + 8, 0), centreShine;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  const __m128i c16 = _mm_unpacklo_epi8(_mm_set1_epi32(static_cast<int>(colour)), zero);
#endif
  for (int row = 0; row < placed_.h; ++row) {
    if (row % 2 == 0) {
      const std::uint16_t* bins = &blockBin_[static_cast<std::size_t>(row / 2) * blockW_];
      for (int bx = 0; bx < blockW_; ++bx) shine[2 * bx] = shine[2 * bx + 1] = rays[bins[bx]];
    }
    const std::uint16_t* shineRow = shine.data();
    if (row >= centreY_ && row < centreY_ + centreH_) {
      centreShine = shine;
      const std::uint16_t* bins = &centreBin_[static_cast<std::size_t>(row - centreY_) * centreW_];
      for (int col = 0; col < centreW_; ++col) centreShine[centreX_ + col] = rays[bins[col]];
      shineRow = centreShine.data();
    }
    const Span span = spans_[row];
    const std::size_t at0 = static_cast<std::size_t>(row) * placed_.w;
    const std::uint8_t* base = &base_[at0];
    const std::uint8_t* gain = &gain_[at0];
    auto* out =
        reinterpret_cast<std::uint32_t*>(reinterpret_cast<char*>(corner) + static_cast<long>(row) * pitch);
    int col = span.begin;
#if defined(__SSE2__)
    for (; col + 8 <= span.end; col += 8) {
      const __m128i b =
          _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(base + col)), zero);
      const __m128i g =
          _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(gain + col)), zero);
      const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(shineRow + col));
      __m128i a = _mm_add_epi16(b, _mm_srli_epi16(_mm_mullo_epi16(g, s), 8));
      a = _mm_srli_epi16(_mm_add_epi16(a, _mm_srli_epi16(a, 7)), 1);  // eight alphas, 0 to 128
      const __m128i a0 = _mm_unpacklo_epi16(a, a), a1 = _mm_unpackhi_epi16(a, a);
      const __m128i alphas[4] = {_mm_unpacklo_epi32(a0, a0), _mm_unpackhi_epi32(a0, a0),
                                 _mm_unpacklo_epi32(a1, a1), _mm_unpackhi_epi32(a1, a1)};
      for (int half = 0; half < 2; ++half) {
        auto* where = reinterpret_cast<__m128i*>(out + col + 4 * half);
        const __m128i d = _mm_loadu_si128(where);
        __m128i res[2];
        for (int k = 0; k < 2; ++k) {
          // d + (c - d) * a / 128: the product stays within 16 signed bits.
          const __m128i dk = k == 0 ? _mm_unpacklo_epi8(d, zero) : _mm_unpackhi_epi8(d, zero);
          const __m128i step = _mm_mullo_epi16(_mm_sub_epi16(c16, dk), alphas[2 * half + k]);
          res[k] = _mm_add_epi16(dk, _mm_srai_epi16(step, 7));
        }
        _mm_storeu_si128(where, _mm_packus_epi16(res[0], res[1]));
      }
    }
#endif
    for (; col < span.end; ++col)
      out[col] = blendPixel(out[col], crb, cag, alphaOf(base[col], gain[col], shineRow[col]));
  }
}

void SunbeamImage::writeArgb(std::uint32_t* corner, int pitch, std::uint32_t rgb) const {
  if (!valid_ || rays_.empty()) return;
  rgb &= 0xFFFFFF;
  for (int row = 0; row < placed_.h; ++row) {
    auto* out =
        reinterpret_cast<std::uint32_t*>(reinterpret_cast<char*>(corner) + static_cast<long>(row) * pitch);
    for (int col = 0; col < placed_.w; ++col)
      out[col] = static_cast<std::uint32_t>(alphaAt(placed_.x + col, placed_.y + row)) << 24 | rgb;
  }
}

std::uint16_t SunbeamImage::binAt(int col, int row) const {
  if (col >= centreX_ && col < centreX_ + centreW_ && row >= centreY_ && row < centreY_ + centreH_)
    return centreBin_[static_cast<std::size_t>(row - centreY_) * centreW_ + col - centreX_];
  return blockBin_[static_cast<std::size_t>(row / 2) * blockW_ + col / 2];
}

int SunbeamImage::alphaAt(int x, int y) const {
  if (!valid_ || rays_.empty()) return 0;
  const int col = x - placed_.x, row = y - placed_.y;
  if (col < 0 || row < 0 || col >= placed_.w || row >= placed_.h) return 0;
  const std::size_t at = static_cast<std::size_t>(row) * placed_.w + col;
  const std::uint32_t rays = rays_[binAt(col, row)];
  return static_cast<int>(std::min<std::uint32_t>(alphaOf(base_[at], gain_[at], rays), 255));
}

}  // namespace tr::platform::sdl
