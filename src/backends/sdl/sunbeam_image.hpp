// The sunbeam fill worked out on the CPU for the software renderer, which fills blended triangles
// pixel by pixel and would spend tens of milliseconds on a screen-sized disc of rays. What depends
// only on where the disc lies (each pixel's angle from the centre, its share of the way to the
// edge, its edge coverage) is kept in a table per pixel, made again only when the disc moves or
// changes size; a frame then costs one look-up of the rays' brightness by angle and one blend per
// pixel. The rays are those of sunbeamRays (the geometry path draws them too), with soft edges.
// The angle is taken once for each 2x2 block of pixels (soft rays change little over two pixels);
// the glow, the rays' falloff and the edge are per pixel, so the rim stays sharp. Close to the
// centre, where the rays are only pixels wide, each pixel has its own angle.
#pragma once

#include <cstdint>
#include <vector>

#include "backends/sdl/affine.hpp"
#include "platform/display.hpp"

namespace tr::platform::sdl {

// Where the disc lies, in pixels of the target: everything the per-pixel table depends on.
struct SunbeamPlacement {
  Affine m;                    // the shape's own coordinates to pixels; no rotation
  std::vector<Point> outline;  // the shape's outline, its own coordinates
  Point centre;                // where the rays start, its own coordinates
  double stretchX = 1, stretchY = 1;
  int x = 0, y = 0, w = 0, h = 0;  // the pixels worked on (inside the target and its clip)
  double opacity = 1;
};

class SunbeamImage {
 public:
  static constexpr int kAngleBins = 4096;

  // Makes the per-pixel table again when the placement differs from the last one. False when the
  // rays cannot start at the centre (it lies outside the outline): the caller draws it otherwise.
  bool place(const SunbeamPlacement& placement);

  // The rays' brightness by angle for a seed, 0 to 256: worked out again only for a new seed.
  void setSeed(double seed);

  // Blends the fill colour at the sunbeam's opacity into 32-bit pixels of the target (its pixel at
  // the placement's corner first), `pitch` bytes a row. `colour` is the fill in the target's own
  // pixel format.
  void blendInto(std::uint32_t* corner, int pitch, std::uint32_t colour) const;

  // The same into an image of the placement's size holding only the sunbeam: ARGB, the colour's
  // own (unpremultiplied) channels with the sunbeam's alpha.
  void writeArgb(std::uint32_t* corner, int pitch, std::uint32_t rgb) const;

  // Which pixel (x, y of the target) and the alpha it gets, 0 to 255, at the current seed.
  int alphaAt(int x, int y) const;

  std::uint64_t tableBuilds() const { return tableBuilds_; }  // per-pixel tables made so far
  std::uint64_t seedBuilds() const { return seedBuilds_; }    // ray tables made so far

 private:
  struct Span {
    int begin = 0, end = 0;  // the row's pixels with any coverage
  };
  bool samePlacement(const SunbeamPlacement& p) const;

  SunbeamPlacement placed_;
  bool havePlacement_ = false;
  bool valid_ = false;
  // Per pixel: the alpha without rays and the rays' full share, 0 to 255; per 2x2 block of
  // pixels, its angle bin.
  std::vector<std::uint8_t> base_, gain_;
  std::vector<std::uint16_t> blockBin_;
  int blockW_ = 0;
  std::vector<std::uint16_t> centreBin_;                       // per pixel of the square around the centre
  int centreX_ = 0, centreY_ = 0, centreW_ = 0, centreH_ = 0;  // that square, in the placement
  std::uint16_t binAt(int col, int row) const;
  std::vector<Span> spans_;
  std::vector<std::uint16_t> rays_;  // by angle bin, 0 to 256
  double seed_ = 0;
  bool haveSeed_ = false;
  std::uint64_t tableBuilds_ = 0, seedBuilds_ = 0;
};

}  // namespace tr::platform::sdl
