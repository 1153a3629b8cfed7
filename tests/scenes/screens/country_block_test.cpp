// The country rows with the longest names on every screen that shows them (the results and
// yesterday blocks, the flags popup), on a narrow and a tall screen: every flag, label and the hand
// stay inside the screen.
#include <gtest/gtest.h>

#include "records.hpp"
#include "screen_world.hpp"

namespace tr::testing {
namespace {

using platform::Json;

const char* kLongest = "Saint Vincent and the Grenadines";
const char* kLong2 = "South Georgia and the South Sandwich Islands";
const char* kLong3 = "Democratic Republic of the Congo";

Json longCountries() {
  return {{"c1", "vc"}, {"c1en", kLongest}, {"c1n", 1234},    {"c2", "gs"},   {"c2en", kLong2},
          {"c2n", 56},  {"c3", "cd"},       {"c3en", kLong3}, {"c3n", 999999}};
}

// Every shown object named `name` under root lies within the screen's width.
void expectInsideScreen(ScreenWorld& s, const platform::DisplayObject& root,
                        const std::vector<std::string>& names, const std::string& what) {
  const platform::ContentArea& area = s.rt().area();
  const double left = area.screenOriginX(), right = area.screenOriginX() + area.actualWidth();
  int seen = 0;
  for (const std::string& name : names) {
    for (const auto& o : findNamed(root, name)) {
      if (!o->isShownInTree()) continue;
      const platform::Bounds b = o->contentBounds();
      if (b.empty()) continue;
      ++seen;
      EXPECT_GE(b.xMin, left) << what << " " << name;
      EXPECT_LE(b.xMax, right) << what << " " << name;
    }
  }
  EXPECT_GT(seen, 0) << what;
}

// The flags, labels and hand of the block, by the names the block gives them.
std::vector<std::string> blockParts() { return {"country1", "country2", "country3", "countryHand"}; }

struct Screen {
  const char* what;
  platform::ContentArea area;
};

const Screen kScreens[] = {
    {"320x480", platform::letterbox(270, 480, 320, 480)},
    {"540x960", platform::letterbox(270, 480, 540, 960)},
    {"1242x2688", platform::letterbox(270, 480, 1242, 2688)},
};

TEST(CountryBlock, TheLongestNamesStayOnTheResultsScreen) {
  for (const Screen& screen : kScreens) {
    ScreenWorld s(ScreenWorldOptions{.area = screen.area});
    s.globals().results = shell::readResults(serverRecord(longCountries()));
    s.rt().scenes().gotoScene("sceneResults2", {{"ad", false}});
    s.runFor(100);
    ASSERT_NE(s.rt().scenes().currentView(), nullptr);
    expectInsideScreen(s, *s.rt().scenes().currentView(), blockParts(), screen.what);
  }
}

TEST(CountryBlock, TheLongestNamesStayOnTheYesterdayScreen) {
  for (const Screen& screen : kScreens) {
    ScreenWorld s(ScreenWorldOptions{.area = screen.area});
    s.globals().yesterday = shell::readYesterday(yesterdayRecord(longCountries()));
    s.rt().scenes().gotoScene("sceneYesterday");
    s.runFor(100);
    expectInsideScreen(s, *s.rt().scenes().currentView(), blockParts(), screen.what);
  }
}

TEST(CountryBlock, TheLongestNamesStayInTheFlagsPopup) {
  for (const Screen& screen : kScreens) {
    ScreenWorld s(ScreenWorldOptions{.area = screen.area});
    s.globals().results = shell::readResults(serverRecord(longCountries()));
    s.rt().scenes().gotoScene("sceneResults2", {{"ad", false}});
    s.runFor(100);
    const std::string list = Json::array({{{"iso", "vc"}, {"country", kLongest}, {"completed", 1234567}},
                                          {{"iso", "gs"}, {"country", kLong2}, {"completed", 5}}})
                                 .dump();
    s.world().server().script({Reply{envelope(list)}});
    s.tapCentre(*findNamed(*s.rt().scenes().currentView(), "countryArea").at(0));
    s.runFor(300);
    ASSERT_EQ(s.rt().scenes().overlayName(), "popup") << screen.what;
    // Inside the card, which is inside the screen.
    const auto card = findNamed(s.rt().overlayLayer(), "popupCard").at(0)->contentBounds();
    for (const ShownText& t : shownTexts(s.rt().overlayLayer())) {
      EXPECT_GE(t.box.xMin, card.xMin) << screen.what << " " << t.text;
      EXPECT_LE(t.box.xMax, card.xMax) << screen.what << " " << t.text;
    }
    for (const auto& row : findNamed(s.rt().overlayLayer(), "flagRow")) {
      const platform::Bounds b = row->contentBounds();
      EXPECT_GE(b.xMin, card.xMin) << screen.what;
      EXPECT_LE(b.xMax, card.xMax) << screen.what;
    }
  }
}

}  // namespace
}  // namespace tr::testing
