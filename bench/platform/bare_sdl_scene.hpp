// The benchmark scene drawn the way a plain SDL2 program would: SDL_RenderCopyF for sprites,
// SDL_RenderCopyExF for rotated ones, SDL_RenderGeometry for polygons. No display tree.
#pragma once

#include <SDL.h>

#include <vector>

namespace tr::bench {

// What the scene holds, in pixels: shared by the bare drawing and the display-tree version.
struct SceneLayout {
  struct Sprite {
    SDL_Rect src;
    SDL_FRect dst;
    double angle = 0;  // degrees clockwise
  };
  std::vector<Sprite> sprites;                    // 400 of 20 x 20 units
  std::vector<Sprite> rotated;                    // 7 of 40 x 40 units
  std::vector<std::vector<SDL_FPoint>> polygons;  // convex, in pixels
  SDL_Color polygonColour{200, 80, 60, 255};
};

// The layout for a content scale (pixels a unit): sprites on a grid from a 4 x 4 sheet of
// `framePixels`-sized frames.
SceneLayout makeLayout(double scale, int framePixels);

// The object-dominated scene: `count` sprites of `spritePixels` square drawn at their own size
// (no scaling on either side), from a sheet of such frames `sheetColumns` wide, on a square grid;
// no rotated sprites or polygons. Per object, not per pixel, is what costs here.
SceneLayout makeTinyLayout(int count, int spritePixels, int sheetColumns);

class BareScene {
 public:
  explicit BareScene(const SceneLayout& layout);
  void draw(SDL_Renderer* renderer, SDL_Texture* sheet) const;  // clear, draw, present

 private:
  const SceneLayout& layout_;
  std::vector<SDL_Vertex> polygonVertices_;
  std::vector<int> polygonIndices_;
};

}  // namespace tr::bench
