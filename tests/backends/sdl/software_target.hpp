// A software renderer over a surface of the test's own, as the headless backend has, with the
// display renderer on it and its pixels read back.
#pragma once

#include <SDL.h>

#include <memory>

#include "backends/sdl/sdl_renderer.hpp"

namespace tr::platform::sdl::testing {

struct SoftwareTarget {
  SoftwareTarget(int w, int h) {
    surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGB888);
    renderer = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
    if (renderer) drawer = std::make_unique<DisplayRenderer>(renderer);
  }
  ~SoftwareTarget() {
    drawer.reset();
    if (renderer) SDL_DestroyRenderer(renderer);
    if (surface) SDL_FreeSurface(surface);
  }
  SoftwareTarget(const SoftwareTarget&) = delete;
  SoftwareTarget& operator=(const SoftwareTarget&) = delete;
  // The pixel as 0xRRGGBB.
  Uint32 at(int x, int y) const {
    const auto* row = static_cast<const Uint8*>(surface->pixels) + y * surface->pitch;
    return reinterpret_cast<const Uint32*>(row)[x] & 0xFFFFFF;
  }
  int blue(int x, int y) const { return static_cast<int>(at(x, y) & 0xFF); }

  SDL_Surface* surface = nullptr;
  SDL_Renderer* renderer = nullptr;
  std::unique_ptr<DisplayRenderer> drawer;
};

}  // namespace tr::platform::sdl::testing
