// Small readers the screens share: where a text's drawn glyphs end, and a colour of the table.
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

// A colour of `COLORS` by name; white for a name the table lacks.
inline platform::Color tableColour(const shell::Constants& constants, const std::string& name) {
  auto it = constants.COLORS.find(name);
  return it == constants.COLORS.end() ? platform::Color{1, 1, 1, 1} : it->second;
}

}  // namespace tr::scenes
