// The read-only constants table: identifiers, settings, layout metrics and colours. The game makes
// it once at start-up (makeConstants) from the visible content size and the safe-area insets and
// hands it on as a const record, so a write does not compile. The by-key read (find) exists for
// tools and the driver; there is no by-key write.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "platform/geometry.hpp"
#include "platform/json.hpp"
#include "shell/settings.hpp"

namespace tr::shell {

// "#rrggbb" to components 0..1; anything but 7 characters stops the program with
// "The hex value must be passed in the form of #XXXXXX".
platform::Color hexColor(std::string_view hex);

struct LayoutInputs {
  double width = 320, height = 480;                                    // visible content size, content units
  std::optional<double> topInset, leftInset, bottomInset, rightInset;  // as reported (absent: none)
};

// The table's keys, once: each row is the member's type, its name, the key it is read by and its
// value before the settings and the layout fill it in. Both the record and the by-key read come
// from this list, so a key cannot be in one and missing from the other.
#define TR_CONSTANTS_TABLE(X)                                                                    \
  X(bool, TEST, "TEST", false)                                                                   \
  X(std::string, API_VERSION, "API_VERSION", "2")                                                \
  X(std::string, FBAPPID, "FBAPPID", "")                                                         \
  X(std::string, AD_TYPE, "AD_TYPE", "interstitial")                                             \
  X(std::string, IOS_AD_ID, "IOS_AD_ID", "")                                                     \
  X(std::string, GOOGLE_AD_ID, "GOOGLE_AD_ID", "")                                               \
  X(std::string, GOOGLE_APP_ID, "GOOGLE_APP_ID", "")                                             \
  X(std::string, APPLE_APP_ID, "APPLE_APP_ID", "")                                               \
  X(std::string, GOOGLE_URL, "GOOGLE_URL", "")                                                   \
  X(std::string, APPLE_URL, "APPLE_URL", "")                                                     \
  X(std::string, GOOGLE_STORE_URL, "GOOGLE_STORE_URL", "")                                       \
  X(std::string, FACEBOOK_PAGE, "FACEBOOK_PAGE", "")                                             \
  X(std::string, OWNER, "OWNER", "Marrowfen")                                                    \
  X(std::string, APP_NAME, "APP_NAME", "Tessarune")                                              \
  X(double, TADJ, "TADJ", 1.01) /* scene titles sit at x = content width / 2 * TADJ */           \
  X(std::string, IMAGE_SHEET_DIR, "IMAGE_SHEET_DIR", "image_sheets")                             \
  X(std::string, FONTS_DIR, "FONTS_DIR", "fonts")                                                \
  X(int, BACKGROUND_TILE_SIZE, "BACKGROUND_TILE_SIZE", 20)                                       \
  X(double, PLAYING_TILE_SIZE, "PLAYING_TILE_SIZE", 0)                                           \
  X(double, PLAYING_TILE_LIFTED_SIZE, "PLAYING_TILE_LIFTED_SIZE", 0)                             \
  X(double, LINEAR_DAMPING, "LINEAR_DAMPING", 5)                                                 \
  X(double, ANGULAR_DAMPING, "ANGULAR_DAMPING", 3)                                               \
  X(double, SCALEUP, "SCALEUP", 1.2)                                                             \
  X(double, SCALEBACK, "SCALEBACK", 1 / 1.2)                                                     \
  X(double, HAND_BUTTON_SIZE, "HAND_BUTTON_SIZE", 18)                                            \
  X(double, BAR_BUTTON_SIZE, "BAR_BUTTON_SIZE", 0)                                               \
  X(double, BAR_SPACER_SIZE, "BAR_SPACER_SIZE", 0)                                               \
  X(double, BAR_BOTTOM_SPACER_SIZE, "BAR_BOTTOM_SPACER_SIZE", 0)                                 \
  X(double, EDGE_GAP, "EDGE_GAP", 5)                                                             \
  X(double, SOLUTION_TILE_SIZE, "SOLUTION_TILE_SIZE", 0)                                         \
  X(double, TOP_INSET, "TOP_INSET", 10)                                                          \
  X(double, BOTTOM_INSET, "BOTTOM_INSET", 10)                                                    \
  X(double, LEFT_INSET, "LEFT_INSET", 0)                                                         \
  X(double, RIGHT_INSET, "RIGHT_INSET", 0)                                                       \
  X(double, RACK_CENTER_Y, "RACK_CENTER_Y", 0)                                                   \
  X(double, RACK_PLACE_SIZE, "RACK_PLACE_SIZE", 0)                                               \
  X(ColorTable, COLORS, "COLORS", {}) /* an ordinary map, keys as in the colour table */         \
  X(int, SOURCE_WIDTH, "SOURCE_WIDTH", 49)                                                       \
  X(int, SOURCE_HEIGHT, "SOURCE_HEIGHT", 49)                                                     \
  X(std::string, S_DATA_FILE, "S_DATA_FILE", "settings.txt")                                     \
  X(std::string, S_SEPERATOR, "S_SEPERATOR", "##")                                               \
  X(std::string, NULL_CHAR, "NULL", std::string(1, '\0')) /* the byte 0 (NULL is a C++ macro) */ \
  X(std::string, LAST, "LAST", "LAST")

using ColorTable = std::map<std::string, platform::Color>;

// The game's colours by name in the code; `COLORS` holds the same under its keys for the by-key read.
#define TR_PALETTE(X)                  \
  X(BACKGROUND_LETTER_TEXT, "#161650") \
  X(BACKGROUND_LETTER_FILL, "#212178") \
  X(YELLOW_LETTER_TEXT, "#ffab2a")     \
  X(ORANGE, "#ff822a")                 \
  X(RED, "#ff552a")                    \
  X(DARK_RED, "#ff2a2a")               \
  X(YELLOW_BACKGROUND, "#fcd08d")      \
  X(LIGHT_ORANGE, "#ffc093")

struct Palette {
#define TR_PALETTE_MEMBER(name, hex) platform::Color name;
  TR_PALETTE(TR_PALETTE_MEMBER)
#undef TR_PALETTE_MEMBER
};

struct Constants {
#define TR_CONSTANTS_MEMBER(type, name, key, value) type name = value;
  TR_CONSTANTS_TABLE(TR_CONSTANTS_MEMBER)
#undef TR_CONSTANTS_MEMBER

  Palette palette{};    // the colours of COLORS, by name
  bool squash = false;  // the tile size was limited by the height (start-up writes it to `SQUASH`)

  // The value under a table key (`COLORS` as an object of [r, g, b]); absent for a key the table
  // lacks.
  std::optional<platform::Json> find(std::string_view key) const;
};

// Works out the table and the layout metrics. Pure: touches no shared state.
Constants makeConstants(const Settings& settings, const LayoutInputs& layout);

}  // namespace tr::shell
