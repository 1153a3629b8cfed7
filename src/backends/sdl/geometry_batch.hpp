// Owns the display renderer's triangle batch: vertices and indices gathered while the texture and
// the clip stay the same and sent in one SDL_RenderGeometry call, the clip rectangle the renderer
// has now, and the alpha modulation last set on a texture (SDL re-examines a texture whose
// modulation is set, even to the same value).
#pragma once

#include <SDL.h>

#include <cstddef>
#include <initializer_list>
#include <optional>
#include <vector>

#include "backends/sdl/affine.hpp"

namespace tr::platform::sdl {

class GeometryBatch {
 public:
  explicit GeometryBatch(SDL_Renderer* renderer) : renderer_(renderer) {}

  // A new frame: nothing queued, no clip, no texture or modulation remembered (a texture let go
  // since the last frame may come back at the same address).
  void startFrame();
  std::size_t calls() const { return calls_; }  // geometry calls since startFrame

  // Queued triangles use `texture` from here (nullptr: untextured); a change sends what is queued.
  void useTexture(SDL_Texture* texture);
  const std::optional<SDL_Rect>& clip() const { return clip_; }
  void useClip(const std::optional<SDL_Rect>& clip);
  // What the renderer clips to is set elsewhere (drawing into a texture): take `clip` as current.
  void assumeClip(const std::optional<SDL_Rect>& clip) { clip_ = clip; }
  void setAlphaMod(SDL_Texture* texture, Uint8 alpha);
  void forgetAlphaMod() { modTexture_ = nullptr; }
  bool empty() const { return indices_.empty(); }

  // Inline: a screen of sprites adds thousands a frame.
  int vertex(Point local, const Affine& m, SDL_Color colour) {
    const Point p = m.apply(local);
    vertices_.push_back({{static_cast<float>(p.x), static_cast<float>(p.y)}, colour, {0, 0}});
    return static_cast<int>(vertices_.size()) - 1;
  }
  int vertex(const SDL_Vertex& v) {  // already in pixels
    vertices_.push_back(v);
    return static_cast<int>(vertices_.size()) - 1;
  }
  void index(int i) { indices_.push_back(i); }
  void indices(std::initializer_list<int> is) { indices_.insert(indices_.end(), is); }
  int nextVertex() const { return static_cast<int>(vertices_.size()); }
  // Triangles given as consecutive point triples.
  void triangles(const std::vector<Point>& points, const Affine& m, SDL_Color colour);
  // A convex outline as a fan round `centre`.
  void fan(Point centre, const std::vector<Point>& outline, const Affine& m, SDL_Color colour);

  void flush();  // sends what is queued

 private:
  SDL_Renderer* renderer_;
  SDL_Texture* texture_ = nullptr;
  std::optional<SDL_Rect> clip_;
  std::vector<SDL_Vertex> vertices_;
  std::vector<int> indices_;
  std::size_t calls_ = 0;
  SDL_Texture* modTexture_ = nullptr;  // the texture whose alpha was set last, and to what
  Uint8 modAlpha_ = 255;
};

}  // namespace tr::platform::sdl
