#include "bare_sdl_scene.hpp"

#include <algorithm>
#include <cmath>

namespace tr::bench {

SceneLayout makeLayout(double scale, int framePixels) {
  SceneLayout layout;
  for (int i = 0; i < 400; ++i) {
    const int frame = i % 16;
    const float x = static_cast<float>((10 + (i % 20) * 15) * scale),
                y = static_cast<float>((10 + (i / 20) * 22) * scale);
    layout.sprites.push_back(
        {{(frame % 4) * framePixels, (frame / 4) * framePixels, framePixels, framePixels},
         {x, y, static_cast<float>(20 * scale), static_cast<float>(20 * scale)}});
  }
  for (int i = 0; i < 7; ++i) {
    const float x = static_cast<float>((20 + i * 42) * scale), y = static_cast<float>(440 * scale);
    layout.rotated.push_back({{(i % 4) * framePixels, 0, framePixels, framePixels},
                              {x, y, static_cast<float>(40 * scale), static_cast<float>(40 * scale)},
                              15.0 + 40.0 * i});
  }
  // A triangle, a pentagon and a hexagon.
  const int sides[3] = {3, 5, 6};
  for (int p = 0; p < 3; ++p) {
    std::vector<SDL_FPoint> poly;
    const double cx = (60 + p * 100) * scale, cy = 300 * scale, r = 30 * scale;
    for (int k = 0; k < sides[p]; ++k) {
      const double a = 2 * M_PI * k / sides[p] - M_PI / 2;
      poly.push_back({static_cast<float>(cx + r * std::cos(a)), static_cast<float>(cy + r * std::sin(a))});
    }
    layout.polygons.push_back(poly);
  }
  return layout;
}

SceneLayout makeTinyLayout(int count, int spritePixels, int sheetColumns) {
  SceneLayout layout;
  const int perRow = static_cast<int>(std::ceil(std::sqrt(count)));
  const int pitch = std::max(spritePixels, 640 / perRow);
  for (int i = 0; i < count; ++i) {
    const int frame = i % (sheetColumns * sheetColumns);
    layout.sprites.push_back(
        {{(frame % sheetColumns) * spritePixels, (frame / sheetColumns) * spritePixels, spritePixels,
          spritePixels},
         {static_cast<float>((i % perRow) * pitch), static_cast<float>((i / perRow) * pitch),
          static_cast<float>(spritePixels), static_cast<float>(spritePixels)}});
  }
  return layout;
}

BareScene::BareScene(const SceneLayout& layout) : layout_(layout) {
  for (const auto& poly : layout.polygons) {
    const int base = static_cast<int>(polygonVertices_.size());
    for (const SDL_FPoint& p : poly) polygonVertices_.push_back({p, layout.polygonColour, {0, 0}});
    for (int k = 1; k + 1 < static_cast<int>(poly.size()); ++k) {
      polygonIndices_.insert(polygonIndices_.end(), {base, base + k, base + k + 1});
    }
  }
}

void BareScene::draw(SDL_Renderer* renderer, SDL_Texture* sheet) const {
  SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
  SDL_RenderClear(renderer);
  for (const auto& s : layout_.sprites) SDL_RenderCopyF(renderer, sheet, &s.src, &s.dst);
  for (const auto& s : layout_.rotated)
    SDL_RenderCopyExF(renderer, sheet, &s.src, &s.dst, s.angle, nullptr, SDL_FLIP_NONE);
  if (!polygonIndices_.empty())
    SDL_RenderGeometry(renderer, nullptr, polygonVertices_.data(), static_cast<int>(polygonVertices_.size()),
                       polygonIndices_.data(), static_cast<int>(polygonIndices_.size()));
  SDL_RenderPresent(renderer);
}

}  // namespace tr::bench
