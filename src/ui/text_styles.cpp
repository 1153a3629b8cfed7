#include "ui/text_styles.hpp"

namespace tr::ui {

const std::vector<TextStyleSpec>& textStyleSpecs() {
  static const std::vector<TextStyleSpec> specs = {
      {LargeRed, "large_red", kRedCharacters, 92, 0.666, true},
      {MedRed, "large_red", kRedCharacters, 92, 0.55, true},
      {SmallYellowHead, "small_yellow", kSmallCharacters, 52, 0.5, false},
      {SmallYellowBody, "small_yellow", kSmallCharacters, 42, 0.4, false},
      {SmallYellowTiny, "small_yellow", kSmallCharacters, 40, 0.3, false},
      {SmallBlackHead, "small_black", kSmallCharacters, 52, 0.55, false},
      {SmallBlackBody, "small_black", kSmallCharacters, 42, 0.38, false},
  };
  return specs;
}

void applyRedGlyphOffsets(TextRenderer& r, const std::string& style) {
  r.setGlyphAdvance(style, 'Y', 80);
  r.setGlyphAdvance(style, 'T', 120);
  r.setGlyphAdvance(style, 'R', 100);
  r.setGlyphYOffset(style, 'S', 20);
  r.setPairAdjustment(style, 'L', "T", -25);
}

void applySmallGlyphOffsets(TextRenderer& r, const std::string& style) {
  r.setGlyphAdvance(style, '%', 95);
  r.setGlyphAdvance(style, 'S', 55);
  r.setGlyphAdvance(style, 'X', 75);
  r.setGlyphAdvance(style, 'U', 75);
  r.setGlyphAdvance(style, 'L', 45);

  // Positive moves down: the ordinal suffixes sit raised, the full stop and comma low.
  const std::pair<char, double> offsets[] = {{'S', 10}, {'{', -20}, {'}', -30}, {'[', -30},  {']', -30},
                                             {'!', -4}, {'?', -8},  {'%', 0},   {'&', -10},  {':', 20},
                                             {';', 24}, {'.', 50},  {',', 54},  {'\'', -30}, {'"', -30}};
  for (const auto& [c, offset] : offsets) r.setGlyphYOffset(style, c, offset);

  r.setPairAdjustment(style, 'A', "T", -5);
  r.setPairAdjustment(style, 'L', "L", 10);
}

std::string glyphSheetFile(const std::string& fontsDir, const TextStyleSpec& spec) {
  return fontsDir + "/" + spec.font;
}

void registerTextStyles(TextRenderer& renderer, double visibleWidth, const std::string& fontsDir) {
  for (const TextStyleSpec& spec : textStyleSpecs()) {
    const std::string path = glyphSheetFile(fontsDir, spec);
    renderer.defineCharset(spec.name, path, path, spec.characters, spec.spaceWidth);
    if (spec.red) {
      applyRedGlyphOffsets(renderer, spec.name);
    } else {
      applySmallGlyphOffsets(renderer, spec.name);
    }
    renderer.setCharsetScale(spec.name, visibleWidth / 100 * spec.sizeFactor / 10);
  }
}

void rescaleTextStyles(TextRenderer& renderer, double fromVisibleWidth, double toVisibleWidth) {
  if (!(fromVisibleWidth > 0) || !(toVisibleWidth > 0)) return;
  for (const TextStyleSpec& spec : textStyleSpecs())
    renderer.setCharsetScale(spec.name, toVisibleWidth / fromVisibleWidth);  // the scales multiply
}

}  // namespace tr::ui
