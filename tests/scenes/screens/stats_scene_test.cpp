// `sceneStats`, the first-launch card and the short result over the whole game on a virtual clock:
// the screen's figures from the history, its ways in and back (no counted visit), the card's rules,
// and the share row's clipboard.
#include "scenes/screens/stats_scene.hpp"

#include <gtest/gtest.h>

#include "backends/desktop_social/desktop_social.hpp"
#include "records.hpp"
#include "scenes/screens/history_sync.hpp"
#include "scenes/screens/how_to_play.hpp"
#include "scenes/screens/popup.hpp"
#include "scenes/screens/result_clipboard.hpp"
#include "scenes/screens/results_scene.hpp"
#include "scenes/screens/stats_button.hpp"
#include "screen_world.hpp"

namespace tr::testing {
namespace {

using platform::Json;
constexpr std::int64_t kDay = 86400;

scenes::StatsScene& statsScene(ScreenWorld& s) {
  return *dynamic_cast<scenes::StatsScene*>(s.rt().scenes().scene(scenes::kStatsScene));
}

// The value drawn right after a label of the figures.
std::string figure(ScreenWorld& s, const std::string& label) {
  const auto texts = shownTexts(s.rt().stage());
  for (std::size_t i = 0; i + 1 < texts.size(); ++i)
    if (texts[i].text == label) return texts[i + 1].text;
  return "?";
}

std::optional<std::string> gamesPlayed(ScreenWorld& s) {
  auto v = s.globals().settingsStore->sRead("gamesPlayed");
  return v ? std::optional<std::string>(shell::storeValueText(*v)) : std::nullopt;
}

TEST(StatsScreen, FiguresFromTheHistory) {
  ScreenWorld s;
  shell::History& h = scenes::playerHistory(s.ctx());
  h.recordSolved(kTodayId - 3 * kDay, 400, "ANGLERS", kTodayId);
  h.recordStarted(kTodayId - 2 * kDay, kTodayId);
  h.recordSolved(kTodayId - kDay, 65, "ANGLERS", kTodayId);
  h.recordSolved(kTodayId, 125, "ANGLERS", kTodayId);
  s.rt().scenes().gotoScene(scenes::kStatsScene, {{"from", "sceneResults2"}});
  s.runFor(100);
  EXPECT_EQ(figure(s, "PLAYED:"), "4");
  EXPECT_EQ(figure(s, "SOLVED:"), "3");
  EXPECT_EQ(figure(s, "SOLVE RATE:"), "75%");
  EXPECT_EQ(figure(s, "CURRENT STREAK:"), "2");
  EXPECT_EQ(figure(s, "BEST STREAK:"), "2");
  EXPECT_EQ(figure(s, "BEST TIME:"), "1:05");
  EXPECT_EQ(figure(s, "AVERAGE TIME:"), "3:17");
  const auto bars = findNamed(s.rt().stage(), "statsBar");
  ASSERT_EQ(bars.size(), 3u);
  // Oldest to latest, left to right; the longest is the tallest.
  EXPECT_LT(bars[0]->contentBounds().xMin, bars[2]->contentBounds().xMin);
  EXPECT_GT(bars[0]->contentBounds().height(), bars[2]->contentBounds().height());
  EXPECT_GT(bars[2]->contentBounds().height(), bars[1]->contentBounds().height());
  // Nothing on the screen crosses the content area's sides.
  for (const ShownText& t : shownTexts(s.rt().stage())) {
    EXPECT_GE(t.box.xMin, -0.5) << t.text;
    EXPECT_LE(t.box.xMax, s.rt().area().width + 0.5) << t.text;
  }
}

TEST(StatsScreen, EmptyHistoryShowsZeroesAndNoChart) {
  ScreenWorld s;
  s.rt().scenes().gotoScene(scenes::kStatsScene);
  s.runFor(100);
  EXPECT_EQ(figure(s, "PLAYED:"), "0");
  EXPECT_EQ(figure(s, "SOLVE RATE:"), "0%");
  EXPECT_EQ(figure(s, "BEST TIME:"), "-");
  EXPECT_TRUE(findNamed(s.rt().stage(), "statsBar").empty());
  EXPECT_NE(findText(shownTexts(s.rt().stage()), "NO SOLVE TIMES YET"), nullptr);
}

TEST(StatsScreen, FromTheResultsRowAndBackWithoutACountedVisit) {
  ScreenWorld s;
  s.globals().results = shell::readResults(serverRecord());
  s.rt().scenes().gotoScene("sceneResults2", {{"ad", true}, {"ft", true}});
  s.runFor(100);
  const auto counted = gamesPlayed(s);
  ASSERT_TRUE(counted);
  const auto* results = dynamic_cast<scenes::ResultsScene*>(s.rt().scenes().scene("sceneResults2"));
  const auto& rows = results->currentView()->actionButtons();
  ASSERT_EQ(rows.size(), 5u);
  EXPECT_EQ(findNamed(*results->currentView()->getGroup(), scenes::kStatsIconName).size(), 1u);
  results->currentView()->scroll()->scrollTo(1e9);
  s.tapCentre(*rows[4]->image1());
  s.runFor(300);
  EXPECT_EQ(s.rt().scenes().currentSceneName(), scenes::kStatsScene);
  s.tapCentre(*statsScene(s).closeButton()->image1());
  s.runFor(300);
  EXPECT_EQ(s.rt().scenes().currentSceneName(), "sceneResults2");
  EXPECT_EQ(gamesPlayed(s), counted);  // the return is not counted
}

TEST(StatsScreen, FromTheCountdownAndBackThere) {
  ScreenWorld s;
  s.rt().scenes().gotoScene("sceneCountdown");
  s.runFor(100);
  const auto icons = findNamed(s.rt().stage(), scenes::kStatsIconName);
  ASSERT_EQ(icons.size(), 1u);
  EXPECT_NE(findText(shownTexts(s.rt().stage()), scenes::kStatsLabel), nullptr);
  s.tapCentre(*icons[0]);
  s.runFor(300);
  ASSERT_EQ(s.rt().scenes().currentSceneName(), scenes::kStatsScene);
  s.tapCentre(*statsScene(s).closeButton()->image1());
  s.runFor(300);
  EXPECT_EQ(s.rt().scenes().currentSceneName(), "sceneCountdown");
}

TEST(StatsScreen, HowToPlayAgainFromTheStatistics) {
  ScreenWorld s;
  s.rt().scenes().gotoScene(scenes::kStatsScene);
  s.runFor(100);
  s.tapCentre(*statsScene(s).howToPlayButton()->image1());
  s.runFor(300);
  EXPECT_EQ(s.rt().scenes().overlayName(), "popup");
  EXPECT_NE(findText(shownTexts(s.rt().stage()), scenes::kHowToPlayTitle), nullptr);
}

TEST(StatsScreen, TheRecordedSolveUsesTheResultsTimeOrElseTheClock) {
  struct Row {
    std::string name;
    Json results;
    std::optional<std::int64_t> seconds;
  };
  const std::vector<Row> rows = {
      {"from the server", serverRecord({{"timeComplete", 187}}), 187},
      {"fallback record: the game clock's time", Json{{"fromServer", false}, {"solutions", Json::array()}},
       42},
      {"another day's record: the game clock's time", serverRecord({{"id", kTodayId - kDay}}), 42},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ScreenWorld s;
    shell::Globals& g = s.globals();
    const std::string key = std::to_string(kTodayId);
    const auto now = static_cast<std::int64_t>(s.rt().clock().epochSeconds());
    g.timerMemory->clear();
    g.timerMemory->sWrite(key, now - 42);
    g.didComplete->clear();  // `CREATED` now: the answer's moment
    g.didComplete->sWrite(key, 1);
    g.solution = "ANGLERS";
    g.results = shell::readResults(row.results);
    scenes::syncHistory(s.ctx());
    const auto e = scenes::playerHistory(s.ctx()).entry(kTodayId);
    ASSERT_TRUE(e);
    EXPECT_TRUE(e->solved);
    EXPECT_EQ(e->seconds, row.seconds);
    EXPECT_EQ(e->word, "ANGLERS");
  }
}

TEST(StatsScreen, OpeningTheHintMarksTheDay) {
  ScreenWorld s;
  scenes::makeHintPopup(s.ctx(), "A HINT");
  const auto e = scenes::playerHistory(s.ctx()).entry(kTodayId);
  ASSERT_TRUE(e);
  EXPECT_TRUE(e->hintOpened);
  EXPECT_FALSE(e->solved);
}

TEST(HowToPlay, WhenTheCardIsDue) {
  struct Row {
    std::string name;
    bool cardOn;
    std::optional<std::string> seen, gamesPlayed;
    bool due;
  };
  const std::vector<Row> rows = {
      {"first launch", true, std::nullopt, std::nullopt, true},
      {"seen", true, "1", std::nullopt, false},
      {"asked for again", true, "0", std::nullopt, true},
      {"a player from before the card", true, std::nullopt, "3", false},
      {"a driver script on a fresh folder", false, std::nullopt, std::nullopt, false},
      {"a driver script that asks for it", false, "0", std::nullopt, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ScreenWorld s;
    shell::Settings settings;
    settings.howToPlayCard = row.cardOn;
    const scenes::SceneContext& game = s.ctx();
    const scenes::SceneContext ctx{s.rt(), game.constants, settings, game.globals, game.dbug, game.api};
    auto& store = *s.globals().settingsStore;
    store.clear();
    if (row.seen) store.sWrite(scenes::kHowToPlayKey, *row.seen);
    if (row.gamesPlayed) store.sWrite("gamesPlayed", *row.gamesPlayed);
    EXPECT_EQ(scenes::howToPlayDue(ctx), row.due);
    if (row.gamesPlayed) {
      EXPECT_EQ(store.sRead(scenes::kHowToPlayKey), Json(1));  // marked seen
    }
  }
}

TEST(HowToPlay, ClosingTheCardMarksItSeenThenGoesOn) {
  ScreenWorld s;
  bool wentOn = false;
  scenes::showHowToPlay(s.ctx(), [&] { wentOn = true; });
  s.runFor(200);
  ASSERT_EQ(s.rt().scenes().overlayName(), "popup");
  EXPECT_FALSE(s.globals().settingsStore->sRead(scenes::kHowToPlayKey));
  const auto ok = findNamed(s.rt().stage(), "ok2");
  ASSERT_FALSE(ok.empty());
  s.tapCentre(*ok[0]);
  s.runFor(300);
  EXPECT_TRUE(wentOn);
  EXPECT_EQ(s.globals().settingsStore->sRead(scenes::kHowToPlayKey), Json(1));
}

TEST(ShortResult, Texts) {
  const std::int64_t july14 = 1'783'987'200;
  EXPECT_EQ(scenes::shortResultText(july14, true, 70, 5),
            "TESSARUNE 14 JULY 2026 \u2014 SOLVED IN 1:10 \u2014 STREAK 5");
  EXPECT_EQ(scenes::shortResultText(july14, true, 4000, 1),
            "TESSARUNE 14 JULY 2026 \u2014 SOLVED IN 59:59+ \u2014 STREAK 1");
  EXPECT_EQ(scenes::shortResultText(july14 - 13 * kDay, true, std::nullopt, 0),
            "TESSARUNE 1 JULY 2026 \u2014 SOLVED \u2014 STREAK 0");
  EXPECT_EQ(scenes::shortResultText(july14, false, std::nullopt, 0),
            "TESSARUNE 14 JULY 2026 \u2014 NOT SOLVED \u2014 STREAK 0");
}

TEST(ShortResult, TheShareRowCopiesItWhereThereIsAClipboard) {
  for (const bool clipboard : {true, false}) {
    SCOPED_TRACE(clipboard);
    auto copied = std::make_shared<std::vector<std::string>>();
    std::shared_ptr<desktop::DesktopSocial> social;
    ScreenWorldOptions options;
    options.services = [&](platform::Runtime& rt) {
      desktop::DesktopSocialOptions so;
      so.headless = true;
      if (clipboard)
        so.setClipboard = [copied](const std::string& text) {
          copied->push_back(text);
          return true;
        };
      social = std::make_shared<desktop::DesktopSocial>(so, rt.timers());
      return scenes::ScreenServices{social->sharePopup(), social->socialSdk(), social->storePopup(), {}};
    };
    ScreenWorld s(options);
    shell::Globals& g = s.globals();
    g.didComplete->clear();
    g.didComplete->sWrite(std::to_string(kTodayId), 1);
    g.results = shell::readResults(serverRecord({{"timeComplete", 70}}));
    s.rt().scenes().gotoScene("sceneResults2", {{"ad", false}});
    s.runFor(100);
    const auto* results = dynamic_cast<scenes::ResultsScene*>(s.rt().scenes().scene("sceneResults2"));
    results->currentView()->scroll()->scrollTo(1e9);
    s.tapCentre(*results->currentView()->actionButtons()[1]->image1());
    s.runFor(300);
    if (clipboard) {
      EXPECT_EQ(*copied,
                std::vector<std::string>{"TESSARUNE 15 JULY 2025 \u2014 SOLVED IN 1:10 \u2014 STREAK 1"});
      EXPECT_EQ(s.rt().scenes().overlayName(), "popup");
      EXPECT_NE(findText(shownTexts(s.rt().stage()), scenes::kCopiedTitle), nullptr);
    } else {
      EXPECT_TRUE(copied->empty());
      EXPECT_FALSE(s.rt().scenes().overlayName());
    }
  }
}

}  // namespace
}  // namespace tr::testing
