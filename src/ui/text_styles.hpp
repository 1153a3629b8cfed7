// The game's seven text styles, built once at start-up from the three glyph sheets.
#pragma once

#include <string>
#include <vector>

#include "ui/text_renderer.hpp"

namespace tr::ui {

inline const std::string LargeRed = "LargeRed";
inline const std::string MedRed = "MedRed";
inline const std::string SmallYellowHead = "SmallYellowHead";
inline const std::string SmallYellowBody = "SmallYellowBody";
inline const std::string SmallYellowTiny = "SmallYellowTiny";
inline const std::string SmallBlackHead = "SmallBlackHead";
inline const std::string SmallBlackBody = "SmallBlackBody";

// The characters of the fonts, in frame order.
inline const std::string kRedCharacters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
inline const std::string kSmallCharacters = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ&'():,-=!}%.+?\"[;/{*]";

struct TextStyleSpec {
  std::string name;
  std::string font;  // glyph sheet in the fonts folder
  std::string characters;
  double spaceWidth;  // glyph-image pixels
  double sizeFactor;  // scale = visible width / 100 x sizeFactor / 10
  bool red;           // red adjustments, else the small ones
};
// In registration order.
const std::vector<TextStyleSpec>& textStyleSpecs();

void applyRedGlyphOffsets(TextRenderer& renderer, const std::string& style);
void applySmallGlyphOffsets(TextRenderer& renderer, const std::string& style);

// Defines, adjusts and scales each style in order. `visibleWidth` is the full visible content
// width (letterbox margins included); `fontsDir` is the fonts folder relative to the renderer's
// assets folder. Throws std::runtime_error when a glyph sheet cannot be read.
// The glyph sheet a style is drawn from, under the assets folder (no extension).
std::string glyphSheetFile(const std::string& fontsDir, const TextStyleSpec& spec);
void registerTextStyles(TextRenderer& renderer, double visibleWidth, const std::string& fontsDir = "fonts");
// The registered styles' sizes for a new visible width (a resize), from the one they have.
void rescaleTextStyles(TextRenderer& renderer, double fromVisibleWidth, double toVisibleWidth);

}  // namespace tr::ui
