// `sceneYesterday` from the `yesterday` record: its lines for each kind of record, the country
// block's hand and request for yesterday's id, the frame alone without a record, and close back to
// the results without counting a game or pleading.
#include "scenes/screens/yesterday_scene.hpp"

#include <gtest/gtest.h>

#include "records.hpp"
#include "screen_world.hpp"

namespace tr::testing {
namespace {

using platform::Json;

scenes::YesterdayScene& yesterdayScene(ScreenWorld& s) {
  return *dynamic_cast<scenes::YesterdayScene*>(s.rt().scenes().scene("sceneYesterday"));
}

void openYesterday(ScreenWorld& s, std::optional<Json> record) {
  s.globals().yesterday = record ? shell::readYesterday(*record) : std::nullopt;
  s.rt().scenes().gotoScene("sceneYesterday");
  s.runFor(100);
}

std::vector<std::string> sceneTexts(ScreenWorld& s) { return textStrings(*s.rt().scenes().currentView()); }

TEST(YesterdayScreen, RecordsAgainstWhatTheScreenShows) {
  struct Row {
    std::string name;
    Json record;
    std::vector<std::string> texts;
  };
  const std::vector<Row> rows = {
      {"c1 and c3, two solutions",
       yesterdayRecord(),
       {"YESTERDAY", "75% OF PLAYERS COMPLETED", "30 OUT OF 40", "GERMANY 12", "ITALY 3", " ", "SOLUTIONS"}},
      {"c1 XX: the blank line follows the totals",
       yesterdayRecord({{"c1", "XX"}}),
       {"YESTERDAY", "75% OF PLAYERS COMPLETED", "30 OUT OF 40", " ", "SOLUTIONS"}},
      {"one solution",
       yesterdayRecord(
           {{"solutions", Json::array({{{"word", "TEASING"}, {"def", "(VERB) X"}, {"count", 1234}}})}}),
       {"YESTERDAY", "75% OF PLAYERS COMPLETED", "30 OUT OF 40", "GERMANY 12", "ITALY 3", " ", "SOLUTION"}},
      {"extra fields are ignored",
       yesterdayRecord({{"fromServer", true},
                        {"difficulty", "HARD"},
                        {"timeComplete", 100},
                        {"under", 3},
                        {"underCount", 1},
                        {"times", Json::array({1, 2, 3})}}),
       {"YESTERDAY", "75% OF PLAYERS COMPLETED", "30 OUT OF 40", "GERMANY 12", "ITALY 3", " ", "SOLUTIONS"}},
      {"nobody started",
       yesterdayRecord({{"started", 0}, {"completed", 0}}),
       {"YESTERDAY", "0 OUT OF 0", "GERMANY 12", "ITALY 3", " ", "SOLUTIONS"}},
  };
  ScreenWorld s;
  for (const Row& row : rows) {
    openYesterday(s, row.record);
    EXPECT_EQ(sceneTexts(s), row.texts) << row.name;
    platform::Group& view = *s.rt().scenes().currentView();
    EXPECT_EQ(findNamed(view, "solution").size(), row.record["solutions"].size()) << row.name;
    EXPECT_TRUE(findNamed(view, "chartCurve").empty()) << row.name;
    EXPECT_TRUE(findNamed(view, "rule").empty()) << row.name;
  }
}

TEST(YesterdayScreen, SolutionSubheadComesFromTheCount) {
  ScreenWorld s;
  openYesterday(s, yesterdayRecord());
  auto rows = findNamed(*s.rt().scenes().currentView(), "solution");
  ASSERT_EQ(rows.size(), 2u);
  s.tapCentre(*rows[0]);
  s.runFor(200);
  EXPECT_EQ(textStrings(s.rt().overlayLayer()),
            (std::vector<std::string>{"TEASING", "COMPLETED WITH THIS; 20.", "(VERB) MAKING FUN OF"}));
}

TEST(YesterdayScreen, CountryBlockHandAndTheListForYesterdaysId) {
  ScreenWorld s;
  openYesterday(s, yesterdayRecord());
  platform::Group& view = *s.rt().scenes().currentView();
  auto hand = findNamed(view, "countryHand");
  ASSERT_EQ(hand.size(), 1u);
  const platform::Bounds hb = hand[0]->contentBounds();
  EXPECT_NEAR(hb.height() / hb.width(), 4 / 1.6, 0.01);
  // With c2 "XX" the hand is level with the first entry.
  const auto texts = shownTexts(view);
  const ShownText* first = findText(texts, "GERMANY 12");
  EXPECT_NEAR((hb.yMin + hb.yMax) / 2, (first->box.yMin + first->box.yMax) / 2, 1);

  s.world().server().script({Reply{envelope(R"([{"iso":"de","country":"Germany","completed":12}])")}});
  s.tapCentre(*findNamed(view, "countryArea")[0]);
  s.runFor(200);
  const auto requests = s.world().server().requests();
  ASSERT_FALSE(requests.empty());
  EXPECT_NE(requests.back().find("zq_get_countries.php?DEVICEID=device%2D1&CURRENTID=1752451200"),
            std::string::npos);
  EXPECT_EQ(textStrings(s.rt().overlayLayer()), (std::vector<std::string>{"BY COUNTRY", "GERMANY 12"}));
}

TEST(YesterdayScreen, WithoutARecordTheFrameAloneAndCloseStillWorks) {
  auto pleas = std::make_shared<std::vector<bool>>();
  ScreenWorldOptions options;
  options.services = [pleas](platform::Runtime&) {
    scenes::ScreenServices services;
    services.pushStep = [pleas](bool ft) { pleas->push_back(ft); };
    return services;
  };
  ScreenWorld s(options);
  s.globals().results = shell::readResults(fallbackRecord());
  s.globals().settingsStore->sWrite("gamesPlayed", 7);
  const std::size_t before = s.liveTexts();
  openYesterday(s, std::nullopt);
  EXPECT_EQ(sceneTexts(s), std::vector<std::string>{"YESTERDAY"});
  EXPECT_EQ(yesterdayScene(s).scroll(), nullptr);
  s.tapCentre(*yesterdayScene(s).closeButton()->image1());
  s.runFor(2500);
  EXPECT_EQ(s.rt().scenes().currentSceneName(), "sceneResults2");
  EXPECT_EQ(s.globals().settingsStore->sRead("gamesPlayed"), Json(7));  // not counted
  EXPECT_EQ(*pleas, std::vector<bool>{false});                          // ft false
  // Back from a visit with a record: its texts are gone too.
  openYesterday(s, yesterdayRecord());
  s.tapCentre(*yesterdayScene(s).closeButton()->image1());
  s.runFor(300);
  s.rt().scenes().gotoScene("sceneGame");
  s.runFor(100);
  EXPECT_EQ(s.liveTexts(), before);
}

}  // namespace
}  // namespace tr::testing
