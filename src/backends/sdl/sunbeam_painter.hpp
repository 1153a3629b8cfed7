// Owns what the display renderer keeps of each sunbeam it draws: on the software renderer the
// per-pixel image (SunbeamImage) and the texture it is written into when the target's pixels are
// out of reach, named by the shape's DisplayId; on other renderers it lays the rays out as blended
// triangles in the batch, keeping nothing.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

#include "backends/sdl/affine.hpp"
#include "backends/sdl/geometry_batch.hpp"
#include "backends/sdl/owned_texture.hpp"
#include "backends/sdl/sunbeam_image.hpp"
#include "platform/display.hpp"

namespace tr::platform::sdl {

// Where this frame draws to.
struct PaintTarget {
  SDL_Renderer* renderer = nullptr;
  SDL_Surface* surface = nullptr;  // the software target's own pixels, when the caller owns them
  int width = 0, height = 0;       // pixels
  std::uint64_t frame = 0;
};

class SunbeamPainter {
 public:
  // Per pixel, for an unrotated shape on the software renderer: blended into the target surface
  // (or copied from a texture). False when it cannot be drawn that way.
  bool paintPixels(GeometryBatch& batch, const PaintTarget& target, const Shape& shape,
                   const std::vector<Point>& outline, const Affine& m, double alpha);
  // As blended triangles in the batch: a glow and a fan a ray.
  static void paintTriangles(GeometryBatch& batch, const Shape& shape, const std::vector<Point>& outline,
                             const Bounds& box, const Affine& m, double alpha);
  void prune(std::uint64_t frame, unsigned idleFrames);

  std::uint64_t tableBuilds() const { return tables_; }
  std::uint64_t rayBuilds() const { return rays_; }
  std::uint64_t textureWrites() const { return writes_; }

 private:
  struct Entry {
    SunbeamImage image;
    OwnedTexture texture;
    int w = 0, h = 0;
    std::uint64_t tables = 0, rays = 0;  // the image's builds the texture holds
    std::uint64_t lastFrame = 0;
  };
  std::unordered_map<std::uint64_t, Entry> entries_;  // by DisplayId::key
  std::uint64_t tables_ = 0, rays_ = 0, writes_ = 0;
};

}  // namespace tr::platform::sdl
