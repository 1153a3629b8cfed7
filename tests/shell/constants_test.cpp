#include "shell/constants.hpp"

#include <gtest/gtest.h>

#include <iterator>
#include <tuple>
#include <type_traits>

namespace tr::shell {
namespace {

struct MetricsCase {
  const char* name;
  LayoutInputs in;
  bool squash;
  double playingTile, liftedTile, rackPlace, barButton, rackCenterY, barBottomSpacer, topInset, bottomInset,
      leftInset, solutionTile;
};

TEST(Constants, LayoutMetrics) {
  const MetricsCase cases[] = {
      {"270x480 no insets",
       {270, 480, {}, {}, {}, {}},
       false,
       36,
       38 * 1.2,
       38,
       33,
       86,
       20,
       10,
       10,
       0,
       270.0 / 7 * 0.7},
      {"320x427 no insets",
       {320, 427, {}, {}, {}, {}},
       true,
       33,
       35 * 1.2,
       35,
       427.0 / 12,
       100,
       20,
       10,
       10,
       0,
       427.0 / 12 * 0.7},
      {"zero top and left insets",
       {320, 480, 0.0, 0.0, 34.0, 0.0},
       true,
       38,
       40 * 1.2,
       40,
       40,
       124,
       44,
       10,
       34,
       0,
       40 * 0.7},
      {"notched phone",
       {222, 480, 44.0, 3.0, 0.0, 5.0},
       false,
       29,
       31 * 1.2,
       31,
       27,
       74,
       20,
       44,
       10,
       3,
       222.0 / 7 * 0.7},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Constants k = makeConstants(Settings{}, c.in);
    EXPECT_EQ(k.squash, c.squash);
    EXPECT_DOUBLE_EQ(k.PLAYING_TILE_SIZE, c.playingTile);
    EXPECT_DOUBLE_EQ(k.PLAYING_TILE_LIFTED_SIZE, c.liftedTile);
    EXPECT_DOUBLE_EQ(k.RACK_PLACE_SIZE, c.rackPlace);
    EXPECT_DOUBLE_EQ(k.BAR_BUTTON_SIZE, c.barButton);
    EXPECT_DOUBLE_EQ(k.BAR_SPACER_SIZE, c.barButton / 3);
    EXPECT_DOUBLE_EQ(k.RACK_CENTER_Y, c.rackCenterY);
    EXPECT_DOUBLE_EQ(k.BAR_BOTTOM_SPACER_SIZE, c.barBottomSpacer);
    EXPECT_DOUBLE_EQ(k.TOP_INSET, c.topInset);
    EXPECT_DOUBLE_EQ(k.BOTTOM_INSET, c.bottomInset);
    EXPECT_DOUBLE_EQ(k.LEFT_INSET, c.leftInset);
    EXPECT_DOUBLE_EQ(k.SOLUTION_TILE_SIZE, c.solutionTile);
  }
}

TEST(Constants, ColoursAreBytesOver255) {
  const Constants k = makeConstants(Settings{}, {});
  ASSERT_EQ(k.COLORS.size(), 8u);
  const platform::Color red = k.COLORS.at("RED");  // #ff552a
  EXPECT_DOUBLE_EQ(red.r, 1.0);
  EXPECT_DOUBLE_EQ(red.g, 85 / 255.0);
  EXPECT_DOUBLE_EQ(red.b, 42 / 255.0);
  const platform::Color fill = k.COLORS.at("BACKGROUND_LETTER_FILL");  // #212178
  EXPECT_DOUBLE_EQ(fill.r, 0x21 / 255.0);
  EXPECT_DOUBLE_EQ(fill.b, 0x78 / 255.0);
  EXPECT_DOUBLE_EQ(hexColor("#FCD08D").g, 0xd0 / 255.0);
}

// The palette the code uses and the table read by key hold the same colours under the same names.
TEST(Constants, ThePaletteIsTheColourTable) {
  const Constants k = makeConstants(Settings{}, {});
  const std::pair<const char*, platform::Color> named[] = {
      {"BACKGROUND_LETTER_TEXT", k.palette.BACKGROUND_LETTER_TEXT},
      {"BACKGROUND_LETTER_FILL", k.palette.BACKGROUND_LETTER_FILL},
      {"YELLOW_LETTER_TEXT", k.palette.YELLOW_LETTER_TEXT},
      {"ORANGE", k.palette.ORANGE},
      {"RED", k.palette.RED},
      {"DARK_RED", k.palette.DARK_RED},
      {"YELLOW_BACKGROUND", k.palette.YELLOW_BACKGROUND},
      {"LIGHT_ORANGE", k.palette.LIGHT_ORANGE}};
  ASSERT_EQ(k.COLORS.size(), std::size(named));
  for (const auto& [name, colour] : named) {
    SCOPED_TRACE(name);
    ASSERT_EQ(k.COLORS.count(name), 1u);
    const platform::Color& inTable = k.COLORS.at(name);
    EXPECT_EQ(std::tie(colour.r, colour.g, colour.b, colour.a),
              std::tie(inTable.r, inTable.g, inTable.b, inTable.a));
  }
  EXPECT_DOUBLE_EQ(k.palette.DARK_RED.g, 42 / 255.0);  // #ff2a2a
}

TEST(ConstantsDeathTest, MalformedColourStops) {
  EXPECT_DEATH(hexColor("#fff"), "The hex value must be passed in the form of #XXXXXX");
  EXPECT_DEATH(hexColor("#12345g"), "The hex value must be passed in the form of #XXXXXX");
}

TEST(Constants, ReadByKey) {
  Settings s;
  s.fbAppId = "1234567890123456";
  s.test = true;
  const Constants k = makeConstants(s, {270, 480, {}, {}, {}, {}});
  EXPECT_EQ(k.find("FBAPPID"), platform::Json("1234567890123456"));
  EXPECT_EQ(k.find("TEST"), platform::Json(true));
  EXPECT_EQ(k.find("S_SEPERATOR"), platform::Json("##"));
  EXPECT_EQ(k.find("NULL"), platform::Json(std::string(1, '\0')));
  EXPECT_EQ(k.find("PLAYING_TILE_SIZE"), platform::Json(36.0));
  EXPECT_EQ(k.find("API_VERSION"), platform::Json("2"));
  EXPECT_DOUBLE_EQ(k.find("SCALEBACK")->get<double>(), 0.8333333333333334);
  EXPECT_EQ(k.find("NO_SUCH_KEY"), std::nullopt);
  EXPECT_EQ((*k.find("COLORS"))["DARK_RED"][1].get<double>(), 42 / 255.0);
}

TEST(Constants, SquashWhenTheHeightLimitsTheTiles) {
  const Constants squashed = makeConstants(Settings{}, {320, 427, {}, {}, {}, {}});
  EXPECT_TRUE(squashed.squash);
  EXPECT_DOUBLE_EQ(squashed.PLAYING_TILE_SIZE, 33);
  EXPECT_FALSE(makeConstants(Settings{}, {270, 480, {}, {}, {}, {}}).squash);
}

}  // namespace
}  // namespace tr::shell
