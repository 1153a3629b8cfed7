// `makeText`: the standard bitmap text of every screen (character spacing 0, line spacing -5),
// the screen title, and the tie of a text to the scope that deletes it. Each takes the renderer it
// draws with.
#pragma once

#include <memory>
#include <string>

#include "ui/bitmap_text.hpp"

namespace tr::platform {
class Scope;
}
namespace tr::shell {
struct Constants;
}

namespace tr::ui {

class TextRenderer;

inline constexpr double kTextCharSpacing = 0;
inline constexpr double kTextLineSpacing = -5;

std::shared_ptr<BitmapText> makeText(TextRenderer& renderer, const std::string& style, double x, double y,
                                     const std::string& text, HOrigin hOrigin, VOrigin vOrigin,
                                     LineAlign align, double wrapWidth = 0);

// A screen title ("TESSARUNE" in LargeRed, "RESULTS" in MedRed...): centred at content width / 2 x
// TADJ, its top at TOP_INSET, wrapped at the content width, character spacing -14, line spacing -10.
inline constexpr double kTitleCharSpacing = -14;
inline constexpr double kTitleLineSpacing = -10;
std::shared_ptr<BitmapText> makeTitle(TextRenderer& renderer, const shell::Constants& constants, double width,
                                      const std::string& style, const std::string& text);

// Ties the text to the scope: deleted from this renderer when the scope ends (unless it was
// deleted before). Returns the text.
std::shared_ptr<BitmapText> ownText(platform::Scope& scope, const std::shared_ptr<TextRenderer>& renderer,
                                    std::shared_ptr<BitmapText> text);

}  // namespace tr::ui
