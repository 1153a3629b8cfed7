// `makeText`: the standard bitmap text of every screen (character spacing 0, line spacing -5),
// made by the shared text renderer.
#pragma once

#include <memory>
#include <string>

#include "ui/bitmap_text.hpp"

namespace tr::ui {

class TextRenderer;

inline constexpr double kTextCharSpacing = 0;
inline constexpr double kTextLineSpacing = -5;

std::shared_ptr<BitmapText> makeText(TextRenderer& renderer, const std::string& style, double x, double y,
                                     const std::string& text, HOrigin hOrigin, VOrigin vOrigin,
                                     LineAlign align, double wrapWidth = 0);
// The same with the renderer in `globals.textRenderer`.
std::shared_ptr<BitmapText> makeText(const std::string& style, double x, double y, const std::string& text,
                                     HOrigin hOrigin, VOrigin vOrigin, LineAlign align, double wrapWidth = 0);

// The shared renderer and registry; stop the program when start-up has not made them.
TextRenderer& sharedTextRenderer();
class GraphicSheets;
GraphicSheets& sharedGraphicSheets();

}  // namespace tr::ui
