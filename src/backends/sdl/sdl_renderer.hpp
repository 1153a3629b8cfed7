// Draws the platform's display tree with an SDL renderer: every object becomes triangles for
// SDL_RenderGeometry, batched while the texture and clip stay the same, so a screen of sprites
// from one sheet costs one call (on the software renderer rotated images are rotated copies
// instead, which it draws far faster). Works in pixels: the content area's scale and offsets place
// the content, and the bars stay the clear colour unless content reaches into them.
#pragma once

#include <SDL.h>

#include <optional>
#include <vector>

#include "backends/sdl/affine.hpp"
#include "platform/content_area.hpp"
#include "platform/display.hpp"

namespace tr::platform::sdl {

class DisplayRenderer {
 public:
  explicit DisplayRenderer(SDL_Renderer* renderer);

  // Clears the target and draws the stage; does not present.
  void draw(const Group& stage, const ContentArea& area);

  std::size_t lastBatchCount() const { return batches_; }  // geometry calls in the last draw

 private:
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
  void useClip(const std::optional<SDL_Rect>& clip);
  void addTriangles(const std::vector<Point>& points, const Affine& m, SDL_Color colour);
  void addFan(Point centre, const std::vector<Point>& outline, const Affine& m, SDL_Color colour);
  void addVertex(Point local, const Affine& m, SDL_Color colour);
  void flush();

  SDL_Renderer* renderer_;
  bool copyRotated_ = false;  // software renderer: rotated images as rotated copies
  SDL_Texture* batchTexture_ = nullptr;
  std::optional<SDL_Rect> clip_;
  std::vector<SDL_Vertex> vertices_;
  std::vector<int> indices_;
  std::size_t batches_ = 0;
};

// A colour with the tree's opacity folded in, as 8-bit channels.
SDL_Color toSdlColour(const Color& c, double alpha);

}  // namespace tr::platform::sdl
