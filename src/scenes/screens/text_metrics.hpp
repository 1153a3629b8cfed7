// Small readers the screens share: where a text's drawn glyphs end.
#pragma once

#include <string>

#include "platform/geometry.hpp"
#include "shell/constants.hpp"
#include "ui/bitmap_text.hpp"

namespace tr::scenes {

// The y at which a text's drawn glyphs end, in its parent's frame: the next item starts there.
inline double textBottom(const ui::BitmapText& text) {
  const platform::Bounds extent = text.glyphExtent();
  return extent.empty() ? text.y : text.y + extent.yMax;
}

}  // namespace tr::scenes
