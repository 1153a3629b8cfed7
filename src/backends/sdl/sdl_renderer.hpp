// Draws the platform's display tree with an SDL renderer. Owns the walk of the tree and the
// choices made per object; the parts it draws with have files of their own, as SDL's own renderer
// is laid out:
//   geometry_batch   triangles for SDL_RenderGeometry, batched while texture and clip stay the same
//   group_cache      still groups drawn once into a texture (every renderer with render targets)
//   shape_cache      shapes drawn once into a texture (software renderer)
//   sunbeam_painter  sunbeams per pixel (software renderer) or as blended triangles
//   render_strategy  which of these paths a renderer takes, chosen once
//   render_tuning    the thresholds between paths, and how each was measured
// A still group's texture gives the pixels drawing the group gives, with one exception on GL: SDL
// draws into a GL texture upside down, so an edge that falls exactly on a pixel's centre goes to
// the other pixel there (in the game's screens, a few pixels in ten thousand, by one level).
//
// Works in pixels: the content area's scale and offsets place the content, and the bars stay the
// clear colour unless content reaches into them. Objects of a clipped group (a scroll view's rows)
// that lie wholly outside its clip are not walked at all.
//
// On the software renderer, where every pixel costs, unrotated images are copied 1:1 from frames
// resized once to the size they are drawn at (see SdlTexture::frameFor), snapped to whole pixels,
// and a frame with no transparent pixel drawn solid is a plain copy, not a blend; rotated ones are
// rotated copies, which it draws far faster than textured triangles. A still group on an opaque
// rectangle is copied from its texture unless large opaque copies hide all of the rectangle (a big
// screen's letter-tile wall): those are drawn as they are, without the rectangle, for about what
// copying the texture would cost. The clear skips what an opaque rectangle drawn first covers.
#pragma once

#include <SDL.h>

#include <atomic>
#include <cstdint>
#include <optional>
#include <vector>

#include "backends/sdl/affine.hpp"
#include "backends/sdl/geometry_batch.hpp"
#include "backends/sdl/group_cache.hpp"
#include "backends/sdl/render_strategy.hpp"
#include "backends/sdl/shape_cache.hpp"
#include "backends/sdl/sunbeam_painter.hpp"
#include "platform/content_area.hpp"
#include "platform/display.hpp"

namespace tr::platform {
class Texture;
struct SheetFrame;
}  // namespace tr::platform

namespace tr::platform::sdl {

class SdlTexture;

class DisplayRenderer {
 public:
  explicit DisplayRenderer(SDL_Renderer* renderer);
  ~DisplayRenderer();
  DisplayRenderer(const DisplayRenderer&) = delete;
  DisplayRenderer& operator=(const DisplayRenderer&) = delete;

  // Clears the target and draws the stage; does not present.
  void draw(const Group& stage, const ContentArea& area);

  const RenderStrategy& strategy() const { return strategy_; }
  std::size_t lastBatchCount() const { return batch_.calls(); }  // geometry calls in the last draw
  std::size_t cachedGroupCount() const { return groups_.size(); }
  std::size_t groupsDrawnFromCache() const { return groupsFromCache_; }  // in the last draw
  // Still-group textures drawn so far: one a new still screen, again after the renderer lost its
  // render targets (SDL_RENDER_TARGETS_RESET, SDL_RENDER_DEVICE_RESET: the cached textures go).
  std::uint64_t stillGroupTexturesMade() const { return groupTexturesMade_; }
  std::size_t objectsCulled() const { return culled_; }  // in the last draw: outside a clip

  // The surface a software renderer draws into, when the caller owns it (headless): sunbeams are
  // then blended straight into its pixels. Without it they go through a texture of their own.
  void setTargetSurface(SDL_Surface* surface) { targetSurface_ = surface; }
  // Sunbeams worked out on the CPU: per-pixel tables and ray tables made so far, and images
  // written into a texture (each a new look of a sunbeam drawn through a texture).
  std::uint64_t sunbeamTableBuilds() const { return sunbeams_.tableBuilds(); }
  std::uint64_t sunbeamRayBuilds() const { return sunbeams_.rayBuilds(); }
  std::uint64_t sunbeamTextureWrites() const { return sunbeams_.textureWrites(); }

 private:
  // An image's frame on its sheet and its box (a trimmed frame's part of it) in its own units.
  struct ImagePlace {
    SdlTexture* tex = nullptr;
    SDL_Texture* sheet = nullptr;
    const SheetFrame* frame = nullptr;
    double factor = 1;
    Bounds box;
    SDL_Rect src{};  // on the sheet, pixels
  };
  // An upright image on the software renderer: copied 1:1 from `from` (nullptr: nothing to draw).
  struct UprightCopy {
    SDL_Texture* from = nullptr;
    SDL_Rect part{}, dst{};
    bool opaque = false;  // a plain copy that hides whatever is under it
  };
  bool placeImage(const Image& image, const Bounds& box, ImagePlace& out);
  // False when the image is not drawn that way.
  bool uprightCopy(const ImagePlace& place, const Affine& m, Uint8 opacity, UprightCopy& out);
  bool baseHidden(const Group& group, const Affine& m, double alpha, const SDL_Rect& target,
                  long long* pixelsPerCopy);
  bool drawShapeFromCache(const Shape& shape, const Bounds& box, const Affine& m, double alpha);
  void drawShapeDirect(const DisplayObject& obj, const Bounds& box, const Affine& m, double alpha);
  void clearUncovered(const Group& stage, const Affine& toPixels);
  // `baseIsHidden` says whether the group, drawn directly, may leave out its first child.
  bool drawCachedGroup(const Group& group, const Affine& m, double alpha, bool* baseIsHidden);
  bool makeGroupCache(const Group& group, const Affine& m, GroupCache::Entry& cache);
  void drawObject(const DisplayObject& obj, const Affine& parent, double alpha);
  bool drawOpaqueRect(const RectShape& rect, const Bounds& box, const Affine& m, double alpha);
  void drawGroup(const Group& group, const Affine& m, double alpha);
  void drawChildren(const Group& group, const Affine& m, double alpha, std::size_t from);
  void drawImage(const Image& image, const Bounds& box, const Affine& m, double alpha);
  void drawRotatedCopy(const ImagePlace& place, const Affine& m, double alpha);
  void drawShape(const Shape& shape, const std::vector<Point>& outline, bool convexFromCentre, Point centre,
                 const Affine& m, double alpha);
  void drawLine(const LineShape& line, const Affine& m, double alpha);
  PaintTarget target() const;

  SDL_Renderer* renderer_;
  RenderStrategy strategy_;
  GeometryBatch batch_;
  GroupCache groups_;
  ShapeCache shapes_;
  SunbeamPainter sunbeams_;
  int outputWidth_ = 0, outputHeight_ = 0;
  std::uint64_t frameNumber_ = 0;
  std::size_t groupsFromCache_ = 0, culled_ = 0;
  bool insideClip_ = false;  // the group being walked lies wholly inside the clip: no culling tests
  std::uint64_t groupTexturesMade_ = 0;
  std::atomic<bool> targetsLost_{false};  // set by SDL's event watch, on whatever thread sends it
  static int watchEvents(void* self, SDL_Event* event);
  const Texture* lastTexture_ = nullptr;
  const SdlTexture* lastSdlTexture_ = nullptr;
  SDL_Surface* targetSurface_ = nullptr;
  std::vector<SDL_Rect> coverRects_;  // kept between calls for its storage
};

// A colour with the tree's opacity folded in, as 8-bit channels.
SDL_Color toSdlColour(const Color& c, double alpha);

}  // namespace tr::platform::sdl
