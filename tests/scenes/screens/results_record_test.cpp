// The results record across visits and slips: a refresh left before its answer keeps the record
// shown and brings the new one to the next visit; a record with a mistyped number or a yesterday
// record without `id` still shows everything it can; the close buttons of the results, yesterday
// and countdown screens stand in one place.
#include <gtest/gtest.h>

#include <algorithm>

#include "records.hpp"
#include "scenes/screens/countdown_scene.hpp"
#include "scenes/screens/results_scene.hpp"
#include "scenes/screens/yesterday_scene.hpp"
#include "screen_world.hpp"
#include "ui/button.hpp"

namespace tr::testing {
namespace {

using platform::Json;

// Looks the scene up by its registered name. The cast result is dereferenced at once, so the name
// must belong to a registered ResultsScene.
scenes::ResultsScene& resultsScene(ScreenWorld& s) {
  return *dynamic_cast<scenes::ResultsScene*>(s.rt().scenes().scene("sceneResults2"));
}

// Gives an empty list when no scene has a view, so shows() then answers false.
std::vector<std::string> screenTexts(ScreenWorld& s) {
  const platform::Group* v = s.rt().scenes().currentView();
  return v ? textStrings(*v) : std::vector<std::string>{};
}

// Compares whole strings: "2,000 OUT OF 3,000" must be one complete text, not part of a longer
// one.
bool shows(ScreenWorld& s, const std::string& text) {
  const auto texts = screenTexts(s);
  return std::find(texts.begin(), texts.end(), text) != texts.end();
}

// Searches the full request log of this world, not just the latest entry. The slash and ".php"
// around the name keep a script with a longer name from matching.
bool requested(ScreenWorld& s, const std::string& script) {
  for (const auto& r : s.world().server().requests())
    if (r.find("/" + script + ".php") != std::string::npos) return true;
  return false;
}

void go(ScreenWorld& s, const std::string& scene, Json params = Json::object()) {
  s.rt().scenes().gotoScene(scene, std::move(params));
  s.runFor(200);
}

// Both cases leave while the refresh is still waiting. They differ in whether the player returns
// before or after the answer comes.
TEST(ResultsRecordAcrossVisits, ARefreshLeftBeforeItsAnswerKeepsTheRecordAndBringsTheNewOneLater) {
  struct Case {
    const char* what;
    bool backBeforeTheAnswer;
  };
  for (const Case c : {Case{"back while it runs", true}, Case{"back after it came", false}}) {
    ScreenWorld s;
    s.globals().solution = "ANGLERS";
    s.globals().results = shell::readResults(serverRecord());
    go(s, "sceneResults2", {{"ad", false}});
    ASSERT_TRUE(shows(s, "2,000 OUT OF 3,000")) << c.what;
    // Queued before the tap and held until releaseHeld(), so the test chooses when the answer
    // arrives. The counts 2500 and 4000 differ from the first record's 2000 and 3000, which shows
    // which record is on screen.
    s.world().server().script(
        {Reply::heldUntilReleased(envelope(serverRecord({{"completed", 2500}, {"started", 4000}}).dump()))});
    s.tapCentre(*resultsScene(s).refreshButton()->image1());
    s.rt().advance(200);  // the button's action
    // The probe, then the request reaches the server, which holds its answer.
    for (int tries = 0; tries < 500 && !requested(s, "zq_get_results"); ++tries) s.rt().settle(10);
    // The loop above also ends after 500 tries, so this tells a sent request from one that never
    // came.
    ASSERT_TRUE(requested(s, "zq_get_results")) << c.what;
    s.rt().scenes().gotoScene("sceneCountdown");  // closed before the answer
    s.rt().advance(300);
    if (c.backBeforeTheAnswer) {
      s.rt().scenes().gotoScene("sceneResults2", {{"ad", false}});
      s.rt().advance(300);
      EXPECT_TRUE(shows(s, "2,000 OUT OF 3,000")) << c.what;  // the record shown stays
      // The refresh belongs to more than one visit: the button of the reopened screen stays
      // inactive while the old request runs.
      EXPECT_TRUE(resultsScene(s).refreshButton()->isInactive()) << c.what;
    }
    s.world().server().releaseHeld();
    s.runFor(500);
    // The answer came while the countdown was open. It must not pull the player back to the
    // results, and only the next visit shows it.
    if (!c.backBeforeTheAnswer) {
      EXPECT_EQ(s.rt().scenes().currentSceneName(), "sceneCountdown") << c.what;
      go(s, "sceneResults2", {{"ad", false}});
    }
    EXPECT_TRUE(shows(s, "2,500 OUT OF 4,000")) << c.what;
    // The override changed only the two counts, so the time line must read as before.
    EXPECT_TRUE(shows(s, "YOU COMPLETED IN 3:07")) << c.what;
    EXPECT_FALSE(resultsScene(s).refreshButton()->isInactive()) << c.what;
  }
}

TEST(ResultsRecordWithSlips, EachFieldCostsOnlyItsOwnLine) {
  struct Case {
    const char* what;
    Json patch;
    std::vector<std::string> shown;
  };
  // With completed as "1234", 1234 of 3000 is 41.1%, shown as 41%. A started of 3000.5 appears as
  // 3,001 and a count of -3 as 0. In the last case the bare string is not counted, which leaves
  // one solution and the singular heading.
  const Case cases[] = {
      {"a count as text",
       {{"completed", "1234"}},
       {"YOU COMPLETED IN 3:07", "41% OF PLAYERS COMPLETED", "1,234 OUT OF 3,000"}},
      {"started with a fraction", {{"started", 3000.5}}, {"YOU COMPLETED IN 3:07", "2,000 OUT OF 3,001"}},
      {"a country count as text", {{"c1n", "1234"}}, {"UNITED STATES 1,234", "YESTERDAY'S RESULTS"}},
      {"a negative count", {{"c2n", -3}}, {"FRANCE 0", "YOUR TIME IN THE TOP 17%"}},
      {"a solution that is not an object",
       {{"solutions", Json::array({"ANGLERS", {{"word", "LARGENS"}, {"count", "3"}}})}},
       {"SOLUTION", "YESTERDAY'S RESULTS"}},
  };
  for (const Case& c : cases) {
    ScreenWorld s;
    Json record = serverRecord();
    // Replaces whole top-level fields, so everything else in the record stays well formed.
    for (auto it = c.patch.begin(); it != c.patch.end(); ++it) record[it.key()] = it.value();
    s.globals().results = shell::readResults(record);
    go(s, "sceneResults2", {{"ad", false}});
    // Checks only that the listed lines are present; it does not compare the whole screen.
    for (const std::string& text : c.shown) EXPECT_TRUE(shows(s, text)) << c.what << ": " << text;
  }
}

TEST(ResultsRecordWithSlips, AYesterdayRecordWithoutIdOpensWithoutItsCountryRequest) {
  ScreenWorld s;
  s.globals().results = shell::readResults(serverRecord());
  go(s, "sceneResults2", {{"ad", false}});
  const scenes::ResultsView* view = resultsScene(s).currentView();
  ASSERT_TRUE(view);
  // An offset far beyond the content's height brings the action rows at the bottom within reach of
  // the tap.
  view->scroll()->scrollTo(1e9);
  // The record has two slips: started is text, which must still read as 40, and id is missing.
  Json yesterday = yesterdayRecord({{"started", "40"}});
  yesterday.erase("id");
  s.world().server().script({Reply{envelope(yesterday.dump())}});
  s.tapCentre(*view->actionButtons()[3]->image1());
  s.runFor(400);
  ASSERT_EQ(s.rt().scenes().currentSceneName(), "sceneYesterday");
  EXPECT_TRUE(shows(s, "30 OUT OF 40"));
  EXPECT_TRUE(shows(s, "GERMANY 12"));
  // Taken after yesterday's own fetch, so any increase can come only from the tap on the country
  // area.
  const std::size_t requests = s.world().server().requests().size();
  s.tapCentre(*findNamed(*s.rt().scenes().currentView(), "countryArea").at(0));
  s.runFor(300);
  EXPECT_EQ(s.world().server().requests().size(), requests);  // no day to ask for
  EXPECT_FALSE(s.rt().scenes().overlayName());
}

TEST(CloseButtons, StandInOnePlaceOnTheResultsYesterdayAndCountdownScreens) {
  ScreenWorld s;
  s.globals().results = shell::readResults(serverRecord());
  s.globals().yesterday = shell::readYesterday(yesterdayRecord());
  std::vector<platform::Bounds> places;
  // The second argument is a null pointer that is never followed. It carries only the scene's
  // type, which decltype turns into the target of the cast.
  auto closeAt = [&](const std::string& scene, auto closeButton) {
    go(s, scene, {{"ad", false}});
    auto* shown = dynamic_cast<decltype(closeButton)>(s.rt().scenes().scene(scene));
    ASSERT_TRUE(shown && shown->closeButton()) << scene;
    places.push_back(shown->closeButton()->image1()->contentBounds());
  };
  closeAt("sceneResults2", static_cast<scenes::ResultsScene*>(nullptr));
  closeAt("sceneYesterday", static_cast<scenes::YesterdayScene*>(nullptr));
  closeAt("sceneCountdown", static_cast<scenes::CountdownScene*>(nullptr));
  // A failed ASSERT inside the lambda leaves only the lambda, so this stops the test before it
  // compares missing places.
  ASSERT_EQ(places.size(), 3u);
  // Compares the minimum corner of each button with that of the results screen; sizes are not
  // compared.
  for (std::size_t i = 1; i < places.size(); ++i) {
    EXPECT_DOUBLE_EQ(places[i].xMin, places[0].xMin) << i;
    EXPECT_DOUBLE_EQ(places[i].yMin, places[0].yMin) << i;
  }
}

}  // namespace
}  // namespace tr::testing
