#include "backends/sdl/geometry_batch.hpp"

namespace tr::platform::sdl {

void GeometryBatch::startFrame() {
  vertices_.clear();
  indices_.clear();
  calls_ = 0;
  texture_ = nullptr;
  clip_.reset();
  modTexture_ = nullptr;
  SDL_RenderSetClipRect(renderer_, nullptr);
}

void GeometryBatch::setAlphaMod(SDL_Texture* texture, Uint8 alpha) {
  if (texture == modTexture_ && alpha == modAlpha_) return;
  Uint8 current = 0;
  if (SDL_GetTextureAlphaMod(texture, &current) != 0 || current != alpha)
    SDL_SetTextureAlphaMod(texture, alpha);
  modTexture_ = texture;
  modAlpha_ = alpha;
}

void GeometryBatch::useTexture(SDL_Texture* texture) {
  if (texture == texture_) return;
  flush();
  texture_ = texture;
}

void GeometryBatch::useClip(const std::optional<SDL_Rect>& clip) {
  const bool same =
      clip.has_value() == clip_.has_value() &&
      (!clip || (clip->x == clip_->x && clip->y == clip_->y && clip->w == clip_->w && clip->h == clip_->h));
  if (same) return;
  flush();
  clip_ = clip;
  SDL_RenderSetClipRect(renderer_, clip_ ? &*clip_ : nullptr);
}

void GeometryBatch::triangles(const std::vector<Point>& points, const Affine& m, SDL_Color colour) {
  for (const Point& p : points) indices_.push_back(vertex(p, m, colour));
}

void GeometryBatch::fan(Point centre, const std::vector<Point>& outline, const Affine& m, SDL_Color colour) {
  const int c = vertex(centre, m, colour);
  for (const Point& p : outline) vertex(p, m, colour);
  const int n = static_cast<int>(outline.size());
  for (int i = 0; i < n; ++i) indices_.insert(indices_.end(), {c, c + 1 + i, c + 1 + (i + 1) % n});
}

void GeometryBatch::flush() {
  if (!indices_.empty()) {
    SDL_RenderGeometry(renderer_, texture_, vertices_.data(), static_cast<int>(vertices_.size()),
                       indices_.data(), static_cast<int>(indices_.size()));
    ++calls_;
  }
  vertices_.clear();
  indices_.clear();
}

}  // namespace tr::platform::sdl
