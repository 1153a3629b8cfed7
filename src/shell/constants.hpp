// The read-only constants table: identifiers, settings, layout metrics and colours. It is computed
// once at start-up (loadConstants) from the visible content size and the safe-area insets and then
// reached through stdReq().constants as a const record, so a write does not compile. The by-key
// read (find) exists for tools and the driver; there is no by-key write.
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

struct Constants {
  bool TEST = false;
  std::string API_VERSION = "2";
  std::string FBAPPID;
  std::string AD_TYPE = "interstitial";
  std::string IOS_AD_ID;
  std::string GOOGLE_AD_ID;
  std::string GOOGLE_APP_ID;
  std::string APPLE_APP_ID;
  std::string GOOGLE_URL;
  std::string APPLE_URL;
  std::string GOOGLE_STORE_URL;
  std::string FACEBOOK_PAGE;
  std::string OWNER = "Marrowfen";
  std::string APP_NAME = "Tessarune";
  double TADJ = 1.01;  // scene titles sit at x = content width / 2 * TADJ
  std::string IMAGE_SHEET_DIR = "image_sheets";
  std::string FONTS_DIR = "fonts";
  int BACKGROUND_TILE_SIZE = 20;
  double PLAYING_TILE_SIZE = 0;
  double PLAYING_TILE_LIFTED_SIZE = 0;
  double LINEAR_DAMPING = 5;
  double ANGULAR_DAMPING = 3;
  double SCALEUP = 1.2;
  double SCALEBACK = 1 / 1.2;
  double HAND_BUTTON_SIZE = 18;
  double BAR_BUTTON_SIZE = 0;
  double BAR_SPACER_SIZE = 0;
  double BAR_BOTTOM_SPACER_SIZE = 0;
  double EDGE_GAP = 5;
  double SOLUTION_TILE_SIZE = 0;
  double TOP_INSET = 10;
  double BOTTOM_INSET = 10;
  double LEFT_INSET = 0;
  double RIGHT_INSET = 0;
  double RACK_CENTER_Y = 0;
  double RACK_PLACE_SIZE = 0;
  std::map<std::string, platform::Color> COLORS;  // an ordinary map, keys as in the colour table
  int SOURCE_WIDTH = 49;
  int SOURCE_HEIGHT = 49;
  std::string S_DATA_FILE = "settings.txt";
  std::string S_SEPERATOR = "##";
  std::string NULL_CHAR = std::string(1, '\0');  // `NULL`: the byte 0 (NULL is a C++ macro)
  std::string LAST = "LAST";

  bool squash = false;  // the tile size was limited by the height (written to globals as SQUASH)
  Settings deployment;  // the settings the table was made from (server URL, push ids, ...)

  // The value under a table key (`NULL` for NULL_CHAR, `COLORS` as an object of [r, g, b]);
  // absent for a key the table lacks.
  std::optional<platform::Json> find(std::string_view key) const;
};

// Works out the table and the layout metrics. Pure: touches no shared state.
Constants makeConstants(const Settings& settings, const LayoutInputs& layout);

// Makes the process's table (stdReq().constants), sets `SQUASH` in globals and the debug
// channels' TEST switch. Called once by start-up; tests may call it again after resetShared().
const Constants& loadConstants(const Settings& settings, const LayoutInputs& layout);

}  // namespace tr::shell
