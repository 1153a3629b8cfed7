/*
 * Builds the constants record and reads it by key. makeConstants copies the settings, derives the
 * layout metrics from the content size and insets, then fills the palette and its map from one
 * colour list. Rows it does not assign keep their defaults from the header's list, which find also
 * expands into its key comparisons.
 */
#include "shell/constants.hpp"

#include <cmath>

#include "shell/fatal.hpp"
#include "shell/url_encoding.hpp"

namespace tr::shell {

namespace {

constexpr std::string_view kHexMessage = "The hex value must be passed in the form of #XXXXXX";

Palette makePalette() {
  Palette p;
#define TR_PALETTE_SET(name, hex) p.name = hexColor(hex);
  TR_PALETTE(TR_PALETTE_SET)
#undef TR_PALETTE_SET
  return p;
}

ColorTable makeColors(const Palette& p) {
  ColorTable table;
#define TR_PALETTE_ROW(name, hex) table[#name] = p.name;
  TR_PALETTE(TR_PALETTE_ROW)
#undef TR_PALETTE_ROW
  return table;
}

// A reported inset of 0 counts as absent, so it too gives 10.
double insetOr10(const std::optional<double>& inset) { return (!inset || *inset == 0) ? 10 : *inset; }

}  // namespace

platform::Color hexColor(std::string_view hex) {
  if (hex.size() != 7) stopProgram(kHexMessage);
  std::string digits;
  for (char c : hex)
    if (c != '#') digits += c;
  // Exactly one '#' must have been dropped: seven digits without it, or five with two, stop the
  // program.
  if (digits.size() != 6) stopProgram(kHexMessage);
  double parts[3];
  for (int i = 0; i < 3; ++i) {
    int hi = hexDigitValue(digits[2 * i]), lo = hexDigitValue(digits[2 * i + 1]);
    if (hi < 0 || lo < 0) stopProgram(kHexMessage);
    parts[i] = (hi * 16 + lo) / 255.0;
  }
  return {parts[0], parts[1], parts[2], 1};
}

Constants makeConstants(const Settings& settings, const LayoutInputs& layout) {
  Constants c;
  c.TEST = settings.test;
  c.FBAPPID = settings.fbAppId;
  c.IOS_AD_ID = settings.iosAdId;
  c.GOOGLE_AD_ID = settings.googleAdId;
  c.GOOGLE_APP_ID = settings.googleAppId;
  c.APPLE_APP_ID = settings.appleAppId;
  c.GOOGLE_URL = settings.googleUrl;
  c.APPLE_URL = settings.appleUrl;
  c.GOOGLE_STORE_URL = settings.googleStoreUrl;
  c.FACEBOOK_PAGE = settings.facebookPage;

  const double W = layout.width, H = layout.height;
  c.TOP_INSET = insetOr10(layout.topInset);
  c.BOTTOM_INSET = insetOr10(layout.bottomInset);
  c.LEFT_INSET = layout.leftInset.value_or(0);
  c.RIGHT_INSET = layout.rightInset.value_or(0);

  // Tile measure: a seventh of the width, unless six rows of it would not fit the height.
  double t = W / 7;
  // At 320 x 480 a seventh of the width is about 45.7 but a twelfth of the height is 40, so squash
  // is set and t becomes 40; at 270 x 480 t stays about 38.6.
  c.squash = H / 12 < t;
  if (c.squash) t = H / 12;
  double b = std::floor(W / 8);
  if (H / 12 < b) b = H / 12;

  c.PLAYING_TILE_SIZE = std::floor(t) - 2;
  c.PLAYING_TILE_LIFTED_SIZE = std::floor(t) * 1.2;
  c.BAR_BUTTON_SIZE = b;
  c.BAR_SPACER_SIZE = b / 3;
  c.BAR_BOTTOM_SPACER_SIZE = c.BOTTOM_INSET + 10;
  c.SOLUTION_TILE_SIZE = t * 0.7;
  c.RACK_CENTER_Y = c.BOTTOM_INSET + 2 * std::floor(W / 8) + 10;  // not the lowered b
  c.RACK_PLACE_SIZE = std::floor(t);
  c.palette = makePalette();
  c.COLORS = makeColors(c.palette);
  return c;
}

namespace {

// This non-template overload wins for the colour map; each colour becomes an [r, g, b] array
// without its alpha.
platform::Json tableValue(const ColorTable& colors) {
  platform::Json table = platform::Json::object();
  for (const auto& [name, col] : colors) table[name] = {col.r, col.g, col.b};
  return table;
}
template <class T>
platform::Json tableValue(const T& value) {
  return value;
}

}  // namespace

std::optional<platform::Json> Constants::find(std::string_view key) const {
// Expands to one comparison per row; the key can differ from the member name, as "NULL" does for
// NULL_CHAR.
#define TR_CONSTANTS_READ(type, name, tableKey, value) \
  if (key == tableKey) return tableValue(name);
  TR_CONSTANTS_TABLE(TR_CONSTANTS_READ)
#undef TR_CONSTANTS_READ
  return std::nullopt;
}

}  // namespace tr::shell
