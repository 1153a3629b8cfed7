// The game clock with only what it uses (the text renderer and the stores on a virtual clock): its
// start moment in `timerMemory` across visits and restarts, the hour cap, "--:--" once solved, and
// the two mended cases.
#include "scenes/play/game_clock.hpp"

#include <gtest/gtest.h>

#include "platform/scope.hpp"
#include "shell/store.hpp"
#include "support/scene_parts.hpp"

namespace tr::testing {
namespace {

constexpr double kLaunchEpoch = 1'752'550'200;    // 2025-07-15 03:30:00 UTC
constexpr std::int64_t kTodayId = 1'752'537'600;  // 2025-07-15 00:00:00 UTC
constexpr std::int64_t kYesterdayId = kTodayId - 86400;
const std::string kKey = std::to_string(kTodayId);

// Holds the parts a clock needs. Time stands still until advance() moves it, in milliseconds,
// whereas the stored start moments are whole epoch seconds. `parts` has to be declared first,
// since `ctx` and `scope` are taken from it.
class GameClockTest : public ::testing::Test {
 protected:
  GameClockTest() {
    parts.loadTextRenderer();
    parts.openStores();
    parts.globals().puzzle.emplace().id = kTodayId;  // today's puzzle held
    parts.rt().stage().insert(group);
  }
  SceneParts parts{kLaunchEpoch};
  const scenes::SceneContext& ctx = parts.ctx();
  std::shared_ptr<platform::Group> group = std::make_shared<platform::Group>();
  platform::Scope scope{parts.rt()};  // the visit's, ended before the parts go
  shell::Store& memory() { return *ctx.globals.timerMemory; }
  // Rounded down to whole seconds, the form in which the clock stores its start.
  std::int64_t now() { return static_cast<std::int64_t>(std::floor(parts.rt().clock().epochSeconds())); }
  void advance(double ms) { parts.rt().advance(ms); }
  // What start-up does at a restart: the stores read back from their files.
  void restart() { parts.openStores(); }
  // Making and starting are separate steps; only starting touches the stored moment.
  std::unique_ptr<scenes::GameClock> showScene() {
    auto clock = scenes::makeGameClock(ctx, scope, *group);
    scenes::startGameClockForPuzzle(ctx, *clock, kTodayId);
    return clock;
  }
};

TEST_F(GameClockTest, MadeShowingZeroAtTheBarsMiddle) {
  auto clock = scenes::makeGameClock(ctx, scope, *group);
  EXPECT_EQ(clock->shown(), "00:00");
  const platform::Bounds box = clock->text()->contentBounds();
  const double b = ctx.constants.BAR_BUTTON_SIZE, bb = ctx.constants.BAR_BOTTOM_SPACER_SIZE;
  EXPECT_NEAR((box.xMin + box.xMax) / 2, ctx.width() / 2, 1);
  // The bar's middle lies half a button above the spacer at the bottom edge.
  EXPECT_NEAR((box.yMin + box.yMax) / 2, ctx.height() - (bb + b / 2), 1);
  EXPECT_EQ(clock->text()->styleName(), "SmallYellowHead");
  advance(5000);
  EXPECT_EQ(clock->shown(), "00:00");  // counts only once started
}

TEST_F(GameClockTest, FirstShowStoresNowAloneAndCountsFromIt) {
  memory().sWrite(std::to_string(kYesterdayId), 1752400000);
  auto clock = showScene();
  EXPECT_EQ(clock->shown(), "00:00");
  // Starting today's puzzle drops entries of other days, so the store doesn't grow from day to
  // day.
  EXPECT_FALSE(memory().sRead(std::to_string(kYesterdayId)));
  EXPECT_EQ(memory().sRead(kKey), platform::Json(now()));
  advance(75000);
  clock->update();
  EXPECT_EQ(clock->shown(), "01:15");
  // Taken after the jump to 01:15, so that the next check covers a single tick from 01:15 to
  // 01:16, which must not lay the text out again.
  const std::size_t layouts = clock->text()->layoutCount();
  advance(1000);
  clock->update();
  EXPECT_EQ(clock->shown(), "01:16");
  EXPECT_EQ(clock->text()->layoutCount(), layouts);  // the digits swapped in place
}

TEST_F(GameClockTest, ARestartTenMinutesLaterResumesAtTenMinutes) {
  memory().sWrite(kKey, now() - 600);
  restart();
  ASSERT_TRUE(memory().sRead(kKey)->is_string());  // as it reads back from the file
  auto clock = showScene();
  EXPECT_EQ(clock->shown(), "10:00");
  // Still a string, so the start was read and left alone; a fresh write would have stored a
  // number.
  EXPECT_EQ(memory().sRead(kKey), platform::Json(std::to_string(now() - 600)));
}

TEST_F(GameClockTest, AnotherVisitContinuesAndHiddenTimeCounts) {
  auto first = showScene();
  first->invisible();
  EXPECT_DOUBLE_EQ(first->text()->alpha, 0);
  advance(42000);
  first->update();
  EXPECT_EQ(first->shown(), "00:42");  // counting goes on while hidden
  first->visible();
  EXPECT_DOUBLE_EQ(first->text()->alpha, 1);
  // Cleanup gives up the text but leaves the stored start, which is why the next clock carries on:
  // 42 s + 180 s = 03:42.
  first->cleanup();
  EXPECT_EQ(first->text(), nullptr);
  advance(3 * 60000);
  auto second = showScene();
  EXPECT_EQ(second->shown(), "03:42");
}

TEST_F(GameClockTest, FromAnHourOnItShowsTheLastMinute) {
  struct Row {
    std::int64_t ago;
    const char* shown;
  };
  // The cap is 3599 s: 3600 and three days both show 59:59, while 3540 s is still an ordinary
  // 59:00.
  for (const Row& row :
       {Row{3599, "59:59"}, Row{3600, "59:59"}, Row{3540, "59:00"}, Row{86400 * 3, "59:59"}}) {
    SCOPED_TRACE(row.ago);
    memory().clear();
    memory().sWrite(kKey, now() - row.ago);
    auto clock = showScene();
    EXPECT_EQ(clock->shown(), row.shown);
    clock->cleanup();
  }
}

TEST_F(GameClockTest, SolvedShowsDashesAlsoAfterARestart) {
  auto clock = showScene();
  advance(30000);
  ctx.globals.didComplete->clear();
  // An entry under today's id is what marks the puzzle solved; update() picks it up without a
  // restart of the clock.
  ctx.globals.didComplete->sWrite(kKey, 1);
  clock->update();
  EXPECT_EQ(clock->shown(), "--:--");
  clock->cleanup();
  restart();
  auto again = showScene();
  EXPECT_EQ(again->shown(), "--:--");
  // Yesterday's completion is not today's.
  ctx.globals.didComplete->clear();
  ctx.globals.didComplete->sWrite(std::to_string(kYesterdayId), 1);
  again->update();
  // The dashes only cover the count. The start moment survived both the solving and the restart,
  // and no time has passed since the 30 s.
  EXPECT_EQ(again->shown(), "00:30");
}

TEST_F(GameClockTest, AStoredStartThatIsNoNumberCountsAsAbsent) {
  // "12abc" must be refused as a whole: reading just its leading 12 would give a start in 1970 and
  // show 59:59. "1e400" looks like a number but is beyond the range of a double.
  for (const platform::Json& bad :
       {platform::Json("soon"), platform::Json(""), platform::Json("12abc"), platform::Json::array({1}),
        platform::Json(true), platform::Json("1e400")}) {
    SCOPED_TRACE(bad.dump());
    memory().clear();
    memory().sWrite(kKey, bad);
    advance(1000);
    auto clock = showScene();
    EXPECT_EQ(clock->shown(), "00:00");
    EXPECT_EQ(memory().sRead(kKey), platform::Json(now()));  // a new start moment written
    clock->cleanup();
  }
}

TEST_F(GameClockTest, ADeviceClockSetBackShowsZeroUntilItCatchesUp) {
  memory().sWrite(kKey, now() + 90);  // the start lies ahead of the device's clock now
  auto clock = showScene();
  // A start in the future is held at zero but not replaced. After 60 s it is still 30 s ahead, and
  // after 105 s it is 15 s past; a rewritten start would show 01:45 by then.
  EXPECT_EQ(clock->shown(), "00:00");
  advance(60000);
  clock->update();
  EXPECT_EQ(clock->shown(), "00:00");
  advance(45000);
  clock->update();
  EXPECT_EQ(clock->shown(), "00:15");
}

TEST_F(GameClockTest, ItsTextGoesWithItsScopeOrAtCleanup) {
  const std::size_t texts = ctx.texts().liveTextCount();
  // Both clocks share one scope. Cleaning one up must free just its own text, and ending the scope
  // must then free the other without counting the first again, which brings the total back to
  // where it began.
  auto kept = scenes::makeGameClock(ctx, scope, *group);
  auto cleaned = scenes::makeGameClock(ctx, scope, *group);
  EXPECT_EQ(ctx.texts().liveTextCount(), texts + 2);
  cleaned->cleanup();
  EXPECT_EQ(ctx.texts().liveTextCount(), texts + 1);
  // Fetched before the scope ends, so the text's state can still be looked at afterwards.
  const auto text = kept->text();
  scope.end();
  EXPECT_TRUE(text->released());
  EXPECT_EQ(text->parent(), nullptr);
  EXPECT_EQ(ctx.texts().liveTextCount(), texts);
}

}  // namespace
}  // namespace tr::testing
