// Draws the platform's display tree with an SDL renderer: every object becomes triangles for
// SDL_RenderGeometry, batched while the texture and clip stay the same, so a screen of sprites
// from one sheet costs one call (on the software renderer rotated images are rotated copies
// instead, which it draws far faster). Works in pixels: the content area's scale and offsets place
// the content, and the bars stay the clear colour unless content reaches into them.
//
// On the software renderer, where every pixel costs, unrotated images are copied 1:1 from frames
// resized once to the size they are drawn at (see SdlTexture::frameFor), snapped to whole pixels,
// and a frame with no transparent pixel drawn solid is a plain copy, not a blend. A group that
// lies on an opaque rectangle and does not change from frame to frame is drawn once into a
// texture of its own and copied from then on, unless large opaque copies hide all of the
// rectangle (a big screen's letter-tile wall): those are drawn as they are, without the
// rectangle, for about what copying the texture would cost. The clear skips what an opaque
// rectangle drawn first covers. A sunbeam fill is worked out
// per pixel on the CPU (SunbeamImage) rather than filled as blended triangles.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

#include "backends/sdl/affine.hpp"
#include "backends/sdl/sunbeam_image.hpp"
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

  std::size_t lastBatchCount() const { return batches_; }  // geometry calls in the last draw
  std::size_t cachedGroupCount() const { return groupCaches_.size(); }
  std::size_t groupsDrawnFromCache() const { return groupsFromCache_; }  // in the last draw

  // The surface a software renderer draws into, when the caller owns it (headless): sunbeams are
  // then blended straight into its pixels. Without it they go through a texture of their own.
  void setTargetSurface(SDL_Surface* surface) { targetSurface_ = surface; }
  // Sunbeams worked out on the CPU: per-pixel tables and ray tables made so far, and images
  // written into a texture (each a new look of a sunbeam drawn through a texture).
  std::uint64_t sunbeamTableBuilds() const { return sunbeamTables_; }
  std::uint64_t sunbeamRayBuilds() const { return sunbeamRayTables_; }
  std::uint64_t sunbeamTextureWrites() const { return sunbeamWrites_; }

 private:
  struct GroupCache {
    std::uint64_t signature = 0;
    std::uint64_t lastFrame = 0;
    SDL_Texture* texture = nullptr;
    SDL_Rect rect{};          // where it goes on the target, in pixels
    bool baseHidden = false;  // opaque copies hide its first rectangle
    bool direct = false;      // and are large enough to be drawn as they are every frame
  };
  struct ShapeCache {
    SDL_Texture* texture = nullptr;
    int x = 0, y = 0, w = 0, h = 0;  // the texture's box, pixels from the shape's origin
    std::uint64_t lastFrame = 0;
  };
  struct SunbeamCache {
    SunbeamImage image;
    SDL_Texture* texture = nullptr;
    int w = 0, h = 0;
    std::uint64_t tables = 0, rays = 0;  // the image's builds the texture holds
    std::uint64_t lastFrame = 0;
  };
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
  bool drawSunbeamPixels(const Shape& shape, const std::vector<Point>& outline, const Affine& m,
                         double alpha);
  bool drawShapeFromCache(const Shape& shape, const Bounds& box, const Affine& m, double alpha);
  void drawShapeDirect(const DisplayObject& obj, const Bounds& box, const Affine& m, double alpha);
  void clearUncovered(const Group& stage, const Affine& toPixels);
  // `baseIsHidden` says whether the group, drawn directly, may leave out its first child.
  bool drawCachedGroup(const Group& group, const Affine& m, double alpha, bool* baseIsHidden);
  bool makeGroupCache(const Group& group, const Affine& m, GroupCache& cache);
  void pruneGroupCaches();
  void drawObject(const DisplayObject& obj, const Affine& parent, double alpha);
  bool drawOpaqueRect(const RectShape& rect, const Bounds& box, const Affine& m, double alpha);
  void drawGroup(const Group& group, const Affine& m, double alpha);
  void drawImage(const Image& image, const Bounds& box, const Affine& m, double alpha);
  void drawShape(const Shape& shape, const std::vector<Point>& outline, bool convexFromCentre, Point centre,
                 const Affine& m, double alpha);
  void drawSunbeam(const Shape& shape, const std::vector<Point>& outline, const Bounds& box, const Affine& m,
                   double alpha);
  void drawLine(const LineShape& line, const Affine& m, double alpha);

  void useTexture(SDL_Texture* texture);
  void setAlphaMod(SDL_Texture* texture, Uint8 alpha);
  void useClip(const std::optional<SDL_Rect>& clip);
  void addTriangles(const std::vector<Point>& points, const Affine& m, SDL_Color colour);
  void addFan(Point centre, const std::vector<Point>& outline, const Affine& m, SDL_Color colour);
  void addVertex(Point local, const Affine& m, SDL_Color colour);
  void flush();

  SDL_Renderer* renderer_;
  bool software_ = false;  // the software renderer (with render targets): the paths above
  SDL_Texture* batchTexture_ = nullptr;
  std::optional<SDL_Rect> clip_;
  std::vector<SDL_Vertex> vertices_;
  std::vector<int> indices_;
  std::size_t batches_ = 0;
  int outputWidth_ = 0, outputHeight_ = 0;
  std::uint64_t frameNumber_ = 0;
  std::unordered_map<const Group*, GroupCache> groupCaches_;
  std::unordered_map<std::uint64_t, ShapeCache> shapeCaches_;  // by what the shape looks like
  long long shapePixels_ = 0;                                  // held in their textures
  std::size_t groupsFromCache_ = 0;
  const Texture* lastTexture_ = nullptr;
  const SdlTexture* lastSdlTexture_ = nullptr;
  SDL_Surface* targetSurface_ = nullptr;
  std::unordered_map<const Shape*, SunbeamCache> sunbeams_;
  std::uint64_t sunbeamTables_ = 0, sunbeamRayTables_ = 0, sunbeamWrites_ = 0;
  std::vector<SDL_Rect> coverRects_;   // kept between calls for its storage
  SDL_Texture* modTexture_ = nullptr;  // the texture whose alpha was set last, and to what
  Uint8 modAlpha_ = 255;
};

// A colour with the tree's opacity folded in, as 8-bit channels.
SDL_Color toSdlColour(const Color& c, double alpha);

}  // namespace tr::platform::sdl
