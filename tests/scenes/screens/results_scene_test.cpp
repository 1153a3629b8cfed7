// `sceneResults2` over the whole game on a virtual clock against a scripted server: what the
// screen shows for each kind of record, the country block, refresh, close, yesterday's row, the
// advert count, the push step's timing, the action rows' calls and every text released.
#include "scenes/screens/results_scene.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "backends/desktop_social/desktop_social.hpp"
#include "platform/adverts.hpp"
#include "records.hpp"
#include "scenes/screens/popup_scene.hpp"
#include "screen_world.hpp"

namespace tr::testing {
namespace {

using platform::Json;

scenes::ResultsScene& resultsScene(ScreenWorld& s) {
  return *dynamic_cast<scenes::ResultsScene*>(s.rt().scenes().scene("sceneResults2"));
}

// Throws when the scene has no results view, as happens without a record, so a test fails with a
// message instead of following a null pointer. Call it again after opening another record, since
// it returns the view current at that moment.
const scenes::ResultsView& view(ScreenWorld& s) {
  const scenes::ResultsView* v = resultsScene(s).currentView();
  if (!v) throw std::runtime_error("no results view");
  return *v;
}

// Covers only the results view. The "RESULTS" title belongs to the scene around it and so is
// missing from these lists.
std::vector<std::string> viewTexts(ScreenWorld& s) { return textStrings(*view(s).getGroup()); }

// The record is stored before the scene change because the screen is built from the globals. The
// default `ad` of false keeps visits out of the advert count.
void openResults(ScreenWorld& s, Json record, Json params = {{"ad", false}}) {
  s.globals().results = shell::readResults(std::move(record));
  s.rt().scenes().gotoScene("sceneResults2", std::move(params));
  s.runFor(100);
}

// Each matching request adds one, so a test can prove that a second tap sent nothing.
std::size_t requestsTo(ScreenWorld& s, const std::string& script) {
  std::size_t n = 0;
  for (const auto& r : s.world().server().requests()) n += r.find("/" + script + ".php") != std::string::npos;
  return n;
}

// Expected texts are compared as one ordered list, so the order here is part of the check.
const std::vector<std::string> kChartLabels = {"0", "1", "2", "3", "4", "5"};
// The order matches actionButtons(): index 1 is the Twitter row and index 3 is yesterday's
// results.
const std::vector<std::string> kRows = {"INVITE FACEBOOK FRIENDS", "SHARE ON TWITTER",
                                        "HELP US WITH A REVIEW", "YESTERDAY'S RESULTS", "YOUR STATISTICS"};

// Joins the parts in the order given, so a table row can mix its own lines with the shared labels.
std::vector<std::string> concat(std::vector<std::vector<std::string>> parts) {
  std::vector<std::string> out;
  for (auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// Compares the complete list of texts for each record, so an extra, missing or misplaced line
// fails as well as a wrong one.
TEST(ResultsScreen, RecordsAgainstWhatTheScreenShows) {
  struct Row {
    std::string name;
    Json record;
    std::vector<std::string> texts;
  };
  // 2000 of 3000 is 66.7%, shown as 66%, so the share is cut down and not rounded. With started at
  // 0 there is no share line at all. A timeComplete of 4000 seconds would be 66:40, which is past
  // the limit and shows as 59:59+. An XX in c2 drops only that country, while an XX in c1 drops
  // the whole block.
  const std::vector<Row> rows = {
      {"three countries, six solutions", serverRecord(),
       concat(
           {{"YOU COMPLETED IN 3:07", "66% OF PLAYERS COMPLETED", "2,000 OUT OF 3,000",
             "-- DIFFICULTY: EASY --", "UNITED STATES 1,234", "FRANCE 56", "UNITED KINGDOM 7", "SOLUTIONS"},
            kChartLabels,
            {"YOUR TIME IN THE TOP 17%"},
            kRows})},
      {"c2 XX, c3 set: two entries", serverRecord({{"c2", "XX"}}),
       concat({{"YOU COMPLETED IN 3:07", "66% OF PLAYERS COMPLETED", "2,000 OUT OF 3,000",
                "-- DIFFICULTY: EASY --", "UNITED STATES 1,234", "UNITED KINGDOM 7", "SOLUTIONS"},
               kChartLabels,
               {"YOUR TIME IN THE TOP 17%"},
               kRows})},
      {"c1 XX: no block whatever c2 and c3 hold", serverRecord({{"c1", "XX"}}),
       concat({{"YOU COMPLETED IN 3:07", "66% OF PLAYERS COMPLETED", "2,000 OUT OF 3,000",
                "-- DIFFICULTY: EASY --", "SOLUTIONS"},
               kChartLabels,
               {"YOUR TIME IN THE TOP 17%"},
               kRows})},
      {"started 0, one solution, over an hour, under 61",
       serverRecord({{"started", 0},
                     {"completed", 0},
                     {"timeComplete", 4000},
                     {"under", 61},
                     {"solutions", Json::array({{{"word", "ANGLERS"}, {"def", "(NOUN) X"}, {"count", 0}}})}}),
       concat({{"YOU COMPLETED IN 59:59+", "0 OUT OF 0", "-- DIFFICULTY: EASY --", "UNITED STATES 1,234",
                "FRANCE 56", "UNITED KINGDOM 7", "SOLUTION"},
               kChartLabels,
               {"YOUR TIME EXCEEDED 10 MINUTES"},
               kRows})},
      {"the fallback record", fallbackRecord(), {"ANAGRAM COMPLETED", "SOLUTIONS"}},
  };
  // One world serves every row, so a text left over from the previous record would also break the
  // comparison.
  ScreenWorld s;
  for (const Row& row : rows) {
    openResults(s, row.record);
    EXPECT_EQ(viewTexts(s), row.texts) << row.name;
    // The solution words are not among the expected texts, so solutions are counted by their named
    // objects.
    const auto solutions = findNamed(*view(s).getGroup(), "solution");
    EXPECT_EQ(solutions.size(), row.record["solutions"].size()) << row.name;
    // The chart and the action rows depend on the record coming from the server; the fallback
    // record has neither.
    const bool server = row.record["fromServer"] == true;
    EXPECT_EQ(findNamed(*view(s).getGroup(), "chartCurve").size(), server ? 1u : 0u) << row.name;
    EXPECT_EQ(view(s).actionButtons().size(), server ? 5u : 0u) << row.name;
  }
}

TEST(ResultsScreen, StylesAndPlaces) {
  ScreenWorld s;
  openResults(s, serverRecord());
  const double Wc = s.rt().area().width;
  // The title is looked up in the whole scene's view, while the lines below it come from the
  // results view alone.
  const auto all = shownTexts(*s.rt().scenes().currentView());
  const ShownText* title = findText(all, "RESULTS");
  ASSERT_TRUE(title);
  EXPECT_EQ(title->style, "MedRed");
  const auto texts = shownTexts(*view(s).getGroup());
  const ShownText* head = findText(texts, "YOU COMPLETED IN 3:07");
  ASSERT_TRUE(head);
  EXPECT_EQ(head->style, "SmallYellowHead");
  // The scrolled content must start below the title, with one unit of tolerance.
  EXPECT_GE(head->box.yMin, title->box.yMax - 1);
  for (const std::string body :
       {"66% OF PLAYERS COMPLETED", "2,000 OUT OF 3,000", "-- DIFFICULTY: EASY --"}) {
    const ShownText* t = findText(texts, body);
    ASSERT_TRUE(t) << body;
    EXPECT_EQ(t->style, "SmallYellowBody") << body;
    EXPECT_NEAR((t->box.xMin + t->box.xMax) / 2, Wc / 2, 1) << body;  // centred
  }
  EXPECT_EQ(findText(texts, "SOLUTIONS")->style, "SmallYellowHead");
  EXPECT_EQ(findText(texts, "SHARE ON TWITTER")->style, "SmallYellowTiny");
  // The share and totals lines sit close: the totals start 20% of a line higher.
  const ShownText* share = findText(texts, "66% OF PLAYERS COMPLETED");
  const ShownText* totals = findText(texts, "2,000 OUT OF 3,000");
  // Together these two checks say that the boxes overlap but the totals still start lower than the
  // share line.
  EXPECT_LT(totals->box.yMin, share->box.yMax);
  EXPECT_LT(share->box.yMin, totals->box.yMin);
  // The hand is level with the second entry and left of the widest.
  const auto hand = findNamed(*view(s).getGroup(), "countryHand");
  ASSERT_EQ(hand.size(), 1u);
  const platform::Bounds hb = hand[0]->contentBounds();
  const ShownText* second = findText(texts, "FRANCE 56");
  const ShownText* widest = findText(texts, "UNITED KINGDOM 7");
  EXPECT_NEAR((hb.yMin + hb.yMax) / 2, (second->box.yMin + second->box.yMax) / 2, 1);
  EXPECT_LT(hb.xMax, widest->box.xMin);
  // The hand keeps its proportions, 3.5 high to 1.6 wide, whatever size it is drawn at.
  EXPECT_NEAR(hb.height() / hb.width(), 3.5 / 1.6, 0.01);
  // The action rows' labels are left-aligned beside their buttons, 1.5 buttons apart.
  const double B = s.ctx().constants.BAR_BUTTON_SIZE;
  // The invitation and the review are rows 0 and 2, two steps apart, so their centres differ by 2
  // × 1.5 = 3 button sizes.
  const ShownText* invite = findText(texts, kRows[0]);
  const ShownText* review = findText(texts, kRows[2]);
  EXPECT_NEAR(invite->box.xMin, 1.4 * B, 1);
  EXPECT_NEAR((review->box.yMin + review->box.yMax) / 2 - (invite->box.yMin + invite->box.yMax) / 2, 3 * B,
              1);
  // The fifth row, the player's statistics, keeps the same style and spacing below yesterday's.
  const ShownText* yesterday = findText(texts, kRows[3]);
  const ShownText* stats = findText(texts, kRows[4]);
  EXPECT_NEAR(stats->box.xMin, 1.4 * B, 1);
  EXPECT_EQ(stats->style, yesterday->style);
  EXPECT_NEAR((stats->box.yMin + stats->box.yMax) / 2 - (yesterday->box.yMin + yesterday->box.yMax) / 2,
              1.5 * B, 1);
  // The marker for `under` 19 is drawn; the chart's curve is DARK_RED-free yellow.
  EXPECT_EQ(findNamed(*view(s).getGroup(), "chartMarker").size(), 1u);
}

// The second record opens in the same world, which shows that the lock is decided anew for each
// record and does not stick after a short one.
TEST(ResultsScreen, ScrollingLocksForShortContentOnly) {
  ScreenWorld s;
  openResults(s, fallbackRecord());
  EXPECT_TRUE(view(s).scroll()->locked());
  openResults(s, serverRecord());  // taller than a 480-high screen
  EXPECT_FALSE(view(s).scroll()->locked());
  EXPECT_GT(view(s).scroll()->maxScrollY(), 0);
}

// Without a record the scene still opens, with its title and a working close button but no results
// view. The scene's own view exists even though ResultsScene::currentView() is null.
TEST(ResultsScreen, FrameAloneWithoutARecord) {
  ScreenWorld s;
  s.globals().results.reset();
  s.rt().scenes().gotoScene("sceneResults2", {{"ad", false}});
  s.runFor(100);
  EXPECT_EQ(resultsScene(s).currentView(), nullptr);
  EXPECT_EQ(textStrings(*s.rt().scenes().currentView()), std::vector<std::string>{"RESULTS"});
  s.tapCentre(*resultsScene(s).closeButton()->image1());
  s.runFor(300);
  EXPECT_EQ(s.rt().scenes().currentSceneName(), "sceneCountdown");
}

TEST(ResultsScreen, SolutionWithoutDefinitionOpensItsPopup) {
  ScreenWorld s;
  Json record = fallbackRecord();
  // Removes only the definition; the word stays, and the popup must then hold that word and no
  // other text.
  record["solutions"][0].erase("def");
  openResults(s, record);
  auto rows = findNamed(*view(s).getGroup(), "solution");
  ASSERT_FALSE(rows.empty());
  s.tapCentre(*rows[0]);
  s.runFor(200);
  EXPECT_EQ(s.rt().scenes().overlayName(), "popup");
  EXPECT_EQ(textStrings(s.rt().overlayLayer()), std::vector<std::string>{"ANGLERS"});
}

TEST(ResultsScreen, CountryAreaIsDeafWhileItsRequestRunsAndTakesTapsAgain) {
  ScreenWorld s;
  openResults(s, serverRecord());
  // The same object is kept through all the steps below, so its isHitTestable shows the area
  // itself going deaf and coming back.
  auto area = findNamed(*view(s).getGroup(), "countryArea");
  ASSERT_EQ(area.size(), 1u);
  const std::string list = R"([{"iso":"us","country":"United States","completed":1234}])";
  // Failure first: the area takes taps again at once.
  s.world().server().script({Reply::dropped(), Reply{envelope(list)}});
  s.tapCentre(*area[0]);
  s.tapCentre(*area[0]);  // while the first runs
  s.runFor(100);
  EXPECT_EQ(requestsTo(s, "zq_get_countries"), 1u);
  EXPECT_FALSE(s.rt().scenes().overlayName());
  EXPECT_TRUE(s.world().server().requests().back().find("CURRENTID=1752537600") != std::string::npos);
  // Then success: the flags popup, the area deaf until it closes.
  s.tapCentre(*area[0]);
  s.runFor(200);
  EXPECT_EQ(requestsTo(s, "zq_get_countries"), 2u);
  EXPECT_EQ(s.rt().scenes().overlayName(), "popup");
  EXPECT_EQ(textStrings(s.rt().overlayLayer()),
            (std::vector<std::string>{"BY COUNTRY", "UNITED STATES 1,234"}));
  // The request has already finished here, so it is the open popup that keeps the area deaf.
  EXPECT_FALSE(area[0]->isHitTestable);
  s.tapCentre(*findNamed(s.rt().overlayLayer(), "popupOkArea")[0]);
  s.runFor(300);
  EXPECT_TRUE(area[0]->isHitTestable);
}

TEST(ResultsScreen, RefreshRebuildsFromTheNewRecordAndLeavesNoTextBehind) {
  ScreenWorld s;
  s.globals().solution = "ANGLERS";
  openResults(s, serverRecord());
  // The scene object outlives the views it rebuilds, so this reference stays good through all the
  // refreshes.
  scenes::ResultsScene& scene = resultsScene(s);
  // The number of live texts after one plain visit is the baseline. A rebuild that kept even one
  // old text would be 100 texts over it at the end.
  const std::size_t afterOne = s.liveTexts();
  for (int i = 0; i < 100; ++i) {
    // Started changes on every round, from 3 up to 3 + 99 = 102, so the final line proves that the
    // last answer was the one shown.
    s.world().server().script({Reply{envelope(serverRecord({{"completed", 2}, {"started", 3 + i}}).dump())}});
    s.tapCentre(*scene.refreshButton()->image1());
    // If this tap got through, the request count would exceed 100 and the scripted replies would
    // fall out of step with the rounds.
    s.tapCentre(*scene.refreshButton()->image1());  // inactive: no second request
    s.runFor(400);
  }
  EXPECT_EQ(requestsTo(s, "zq_get_results"), 100u);
  EXPECT_EQ(viewTexts(s)[2], "2 OUT OF 102");
  EXPECT_FALSE(scene.refreshButton()->isInactive());
  EXPECT_EQ(s.liveTexts(), afterOne);
  // Leaving releases everything the visit made.
  s.rt().scenes().gotoScene("sceneGame");
  s.runFor(100);
  s.rt().scenes().gotoScene("sceneResults2", {{"ad", false}});
  s.runFor(100);
  // Counted back on the results screen, so the number compares with the baseline taken on the same
  // screen.
  EXPECT_EQ(s.liveTexts(), afterOne);
}

// Taps each control once with an outdated puzzle held. None may send a request, open a popup or
// change the scene, and that includes the close button.
TEST(ResultsScreen, EveryControlIgnoresTapsWhileANewPuzzleIsDue) {
  ScreenWorld s;
  s.globals().solution = "ANGLERS";
  openResults(s, serverRecord());
  s.globals().puzzle = heldPuzzle(kYesterdayId);  // the day has turned
  // Taken before the taps, so requests made while the screen opened do not count.
  const std::size_t requests = s.world().server().requests().size();
  s.tapCentre(*resultsScene(s).refreshButton()->image1());
  s.tapCentre(*findNamed(*view(s).getGroup(), "countryArea")[0]);
  s.tapCentre(*findNamed(*view(s).getGroup(), "solution")[0]);
  // The yesterday row must be scrolled into view, or its tap would miss and prove nothing.
  view(s).scroll()->scrollTo(1e9);
  s.tapCentre(*view(s).actionButtons()[3]->image1());
  s.tapCentre(*resultsScene(s).closeButton()->image1());
  s.runFor(500);
  EXPECT_EQ(s.world().server().requests().size(), requests);
  EXPECT_EQ(s.rt().scenes().currentSceneName(), "sceneResults2");
  EXPECT_FALSE(s.rt().scenes().overlayName());
}

TEST(ResultsScreen, YesterdayRowFetchesThenOpensYesterdayAndCloseGoesToTheCountdown) {
  ScreenWorld s;
  openResults(s, serverRecord());
  view(s).scroll()->scrollTo(1e9);  // the rows are at the bottom
  auto button = view(s).actionButtons()[3];
  // The first body is JSON that breaks off, so it arrives but cannot be read; the second is a good
  // record. The same button is used for both.
  s.world().server().script({Reply{envelope("[1,")}, Reply{envelope(yesterdayRecord().dump())}});
  s.tapCentre(*button->image1());
  s.runFor(400);
  EXPECT_EQ(s.rt().scenes().currentSceneName(), "sceneResults2");  // failure: stay
  // The button must be active again after the failure, because the next step is a second try.
  EXPECT_FALSE(button->isInactive());
  s.tapCentre(*button->image1());
  s.runFor(400);
  EXPECT_EQ(requestsTo(s, "zq_get_yesterday"), 2u);
  EXPECT_EQ(s.rt().scenes().currentSceneName(), "sceneYesterday");

  // Opens the results straight from yesterday's screen. Closing them must lead to the countdown
  // and not back to the scene before.
  openResults(s, serverRecord());
  s.tapCentre(*resultsScene(s).closeButton()->image1());
  s.runFor(400);
  EXPECT_EQ(s.rt().scenes().currentSceneName(), "sceneCountdown");
}

// An advert client that has an advert loaded for one placement.
class LoadedAdverts : public platform::AdvertClient {
 public:
  // Neither init nor load does anything: what counts as loaded is set directly by the test.
  void init(platform::AdvertListener, const std::vector<std::string>&) override {}
  void load(const std::string&, const std::string&) override {}
  // Answers for exactly one placement, so asking with the other platform's id finds no advert.
  bool isLoaded(const std::string& placementId) const override { return placementId == loaded; }
  // Keeps type and placement in one string, so a test can check both at once and count the adverts
  // shown.
  void show(const std::string& type, const std::string& placementId) override {
    shown.push_back(type + " " + placementId);
  }
  // Read on every isLoaded() call, so changing it between visits takes effect at once.
  std::string loaded;
  std::vector<std::string> shown;
};

TEST(ResultsScreen, AdvertCountAcrossVisitsFromEachEntryPoint) {
  for (const std::string platformName : {"iPhone OS", "Android"}) {
    ScreenWorldOptions options;
    options.platformName = platformName;
    ScreenWorld s(options);
    const shell::Constants& c = s.ctx().constants;
    auto adverts = std::make_shared<LoadedAdverts>();
    // Only this platform's own placement is loaded, so an advert appears only if the screen asks
    // for the right id.
    adverts->loaded = platformName == "Android" ? c.GOOGLE_AD_ID : c.IOS_AD_ID;
    s.globals().adverts = adverts;
    s.globals().results = shell::readResults(fallbackRecord());
    struct Visit {
      Json params;
      int countAfter;
      bool advert;
    };
    // A visit with `ad` false leaves the count alone and shows nothing, even when the count stands
    // at 5. Empty parameters do count, taking it from 1 to 2. Counts 1 to 4 pass without an
    // advert, and the visits that reach 5 and 6 each show one.
    const std::vector<Visit> visits = {
        {{{"ad", true}, {"ft", true}}, 1, false},
        {{{"ad", false}}, 1, false},
        {{{"ad", false}, {"ft", false}}, 1, false},
        {Json::object(), 2, false},
        {{{"ad", true}, {"ft", true}}, 3, false},
        {{{"ad", true}, {"ft", true}}, 4, false},
        {{{"ad", true}, {"ft", true}}, 5, true},
        {{{"ad", false}}, 5, false},
        {{{"ad", true}}, 6, true},
    };
    std::size_t shown = 0;
    for (std::size_t i = 0; i < visits.size(); ++i) {
      // Each pass enters the same scene again without leaving it first, and that counts as a new
      // visit.
      s.rt().scenes().gotoScene("sceneResults2", visits[i].params);
      s.runFor(100);
      EXPECT_EQ(s.globals().settingsStore->sRead("gamesPlayed"), Json(visits[i].countAfter))
          << platformName << i;
      // A running total: the check below fails both for a missing advert and for an extra one.
      if (visits[i].advert) ++shown;
      ASSERT_EQ(adverts->shown.size(), shown) << platformName << i;
    }
    EXPECT_EQ(adverts->shown.back(), "interstitial " + adverts->loaded);
    // None loaded for this platform: nothing shown, still counted.
    adverts->loaded = "another";
    // Called without parameters, which counts like the empty object in the table and takes the
    // count from 6 to 7.
    s.rt().scenes().gotoScene("sceneResults2");
    s.runFor(100);
    EXPECT_EQ(adverts->shown.size(), shown);
    EXPECT_EQ(s.globals().settingsStore->sRead("gamesPlayed"), Json(7));
  }
}

// Negative numbers, fractions, booleans, empty text and other text that is not a whole number are
// all read as 0, so one counted visit leaves 1.
TEST(ResultsScreen, GamesPlayedThatIsNotAWholeNumberCountsAsZero) {
  for (const Json& bad : {Json("abc"), Json("3.5"), Json(-2), Json(2.5), Json("-1"), Json(""), Json(true)}) {
    ScreenWorld s;
    s.globals().results = shell::readResults(fallbackRecord());
    s.globals().settingsStore->sWrite("gamesPlayed", bad);
    s.rt().scenes().gotoScene("sceneResults2", {{"ad", true}, {"ft", true}});
    s.runFor(100);
    EXPECT_EQ(s.globals().settingsStore->sRead("gamesPlayed"), Json(1)) << bad.dump();
  }
  // A whole number stored as text is the accepted counterpart: "12" is read as 12 and becomes 13.
  ScreenWorld s;
  s.globals().results = shell::readResults(fallbackRecord());
  s.globals().settingsStore->sWrite("gamesPlayed", "12");  // as it reads back after a restart
  s.rt().scenes().gotoScene("sceneResults2", {{"ad", true}, {"ft", true}});
  s.runFor(100);
  EXPECT_EQ(s.globals().settingsStore->sRead("gamesPlayed"), Json(13));
}

TEST(ResultsScreen, PushStepRuns2000MsAfterTheDidPhaseEvenAfterLeaving) {
  // Shared between the test and the service callback, which the world may still call after the
  // scene has gone.
  auto calls = std::make_shared<std::vector<std::pair<double, bool>>>();
  ScreenWorldOptions options;
  options.services = [calls](platform::Runtime& rt) {
    scenes::ScreenServices services;
    // Records the process clock along with the flag, so both the delay and the `ft` value can be
    // checked later.
    services.pushStep = [calls, &rt](bool ft) { calls->push_back({rt.clock().processMs(), ft}); };
    return services;
  };
  ScreenWorld s(options);
  s.globals().results = shell::readResults(fallbackRecord());
  const double at = s.world().nowMs();
  s.rt().scenes().gotoScene("sceneResults2", {{"ad", true}, {"ft", true}});
  // 500 here and 1499 after leaving make 1999, one millisecond short of the delay, so nothing may
  // have run yet. The next 1000 carry the clock past it.
  s.runFor(500);
  s.rt().scenes().gotoScene("sceneCountdown");  // leaving does not cancel it
  s.runFor(1499);
  EXPECT_TRUE(calls->empty());
  s.runFor(1000);
  ASSERT_EQ(calls->size(), 1u);
  EXPECT_NEAR(calls->front().first - at, 2000, 1);
  EXPECT_TRUE(calls->front().second);
  // The push step does not depend on `ad`, and with no `ft` given it receives false.
  s.rt().scenes().gotoScene("sceneResults2", {{"ad", false}});
  s.runFor(2500);
  ASSERT_EQ(calls->size(), 2u);
  EXPECT_FALSE(calls->back().second);
}

TEST(ResultsScreen, ActionRowsHandTheirWorkToTheShareStoreAndSocialComponents) {
  for (const bool canShare : {true, false}) {
    auto trace = std::make_shared<std::vector<std::string>>();
    // Declared before the world and so destroyed after it, because the world's services are taken
    // from this object.
    std::shared_ptr<desktop::DesktopSocial> social;
    ScreenWorldOptions options;
    options.services = [&](platform::Runtime& rt) {
      desktop::DesktopSocialOptions so;
      so.headless = true;
      so.canShare = canShare;
      so.platformName = "iPhone OS";
      // Would add an "opened" line to the trace, so the exact comparison at the end also proves
      // that no address was opened.
      so.openUrl = [trace](const std::string& url) { trace->push_back("opened " + url); };
      social = std::make_shared<desktop::DesktopSocial>(so, rt.timers());
      social->setTrace([trace](const std::string& line) { trace->push_back(line); });
      return scenes::ScreenServices{social->sharePopup(), social->socialSdk(), social->storePopup(), {}};
    };
    ScreenWorld s(options);
    openResults(s, serverRecord());
    const auto& buttons = view(s).actionButtons();
    ASSERT_EQ(buttons.size(), 5u);
    // Only the Twitter row depends on canShare; it stays in place but inactive.
    EXPECT_EQ(buttons[1]->isInactive(), !canShare);
    // Drops what was traced while the world and the screen were set up, leaving only the work of
    // the taps.
    trace->clear();
    view(s).scroll()->scrollTo(1e9);
    // The rows are tapped in order with time to finish between them, since the trace is compared
    // as an ordered list.
    for (int row : {0, 1, 2}) {
      s.tapCentre(*buttons[row]->image1());
      s.runFor(300);
    }
    const shell::Constants& c = s.ctx().constants;
    // The first row alone gives two lines: the login comes first, then the request dialog.
    std::vector<std::string> expected = {"social login",
                                         "social dialog requests message=You should download this game! to="};
    // A tap on the inactive share row must leave no trace, so the store line then directly follows
    // the dialog.
    if (canShare) {
      expected.push_back(
          "share show twitter images=twitter.png@resources message=I just completed today's "
          "anagram, why don't you try it. iOS " +
          c.APPLE_URL + " ANDROID " + c.GOOGLE_URL);
    }
    expected.push_back("store show appStore iOSAppId=" + c.APPLE_APP_ID +
                       " androidAppPackageName=" + c.GOOGLE_APP_ID +
                       " nookAppEAN=0987654321 supportedAndroidStores=google,samsung,amazon");
    EXPECT_EQ(*trace, expected) << canShare;  // headless: nothing opened
  }
}

}  // namespace
}  // namespace tr::testing
