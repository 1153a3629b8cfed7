// Resizing a rectangle of straight-alpha ARGB8888 pixels once, so that the software renderer can
// then copy it 1:1 every frame instead of stretching it nearest-pixel. Shrinking averages every
// source pixel under an output pixel by how much of it is covered (a thin stroke stays whole at
// any size); enlarging interpolates between the nearest four. Colours are weighted by their
// alpha, so transparent pixels do not darken the edges. Pure: no SDL state.
#pragma once

#include <cstdint>
#include <vector>

namespace tr::platform::sdl {

struct PixelView {
  const std::uint32_t* pixels;  // the rectangle's first pixel
  int width, height;
  int pitch;  // pixels from one row to the next
};

// w x h pixels, rows packed.
std::vector<std::uint32_t> resampleArgb(const PixelView& source, int width, int height);

}  // namespace tr::platform::sdl
