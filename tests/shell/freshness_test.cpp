#include "shell/freshness.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <utility>
#include <vector>

#include "platform/clock.hpp"
#include "platform/timers.hpp"
#include "shell/globals.hpp"

namespace tr::shell {
namespace {

// The loop on a virtual clock and real timers, with the server check and the probe scripted.
class FreshnessTest : public ::testing::Test {
 protected:
  FreshnessTest()
      : loop(FreshnessDeps{timers, clock, globals,
                           [this] {
                             checkTimesMs.push_back(clock.processMs());
                             return serverAnswers;
                           },
                           [this] {
                             ++probes;
                             return networkUp;
                           },
                           [this] { ++clears; }}) {}

  // Moves virtual time forward, running every timer at its due time.
  void advance(double ms) {
    const double end = clock.processMs() + ms;
    while (auto due = timers.nextDueMs()) {
      if (*due > end) break;
      if (*due > clock.processMs()) clock.advanceMs(*due - clock.processMs());
      timers.runDue();
    }
    clock.advanceMs(end - clock.processMs());
  }
  void advanceTo(double processMs) { advance(processMs - clock.processMs()); }

  platform::Clock clock = platform::Clock::makeVirtual(1'752'550'200);
  platform::Timers timers{clock};
  Globals globals;
  bool serverAnswers = false;  // whether updateServerCheck sends a request
  bool networkUp = true;
  std::vector<double> checkTimesMs;
  int probes = 0, clears = 0;
  FreshnessLoop loop;
};

TEST_F(FreshnessTest, FirstTickAt30SecondsThenEverySecond) {
  loop.start();
  EXPECT_EQ(globals.doNotCall, 0);
  ASSERT_TRUE(globals.updateServerTimer);
  advanceTo(29'999);
  EXPECT_EQ(loop.ticks(), 0);
  advanceTo(30'000);
  EXPECT_EQ(loop.ticks(), 1);
  advanceTo(34'999);
  EXPECT_EQ(loop.ticks(), 5);
  EXPECT_EQ(timers.pending(), 1u);  // one tick pending at a time
  // Nothing was sent, so every tick asks and doNotCall keeps falling.
  EXPECT_EQ(checkTimesMs, (std::vector<double>{30'000, 31'000, 32'000, 33'000, 34'000}));
  EXPECT_EQ(globals.doNotCall, -5);
}

TEST_F(FreshnessTest, ASentRequestBacksOffTwentyTicks) {
  serverAnswers = true;
  loop.start();
  advanceTo(75'000);
  EXPECT_EQ(checkTimesMs, (std::vector<double>{30'000, 50'000, 70'000}));
}

TEST_F(FreshnessTest, LoadingScreenDownloadPushesTheFirstQuestionTo90Seconds) {
  loop.start();
  globals.doNotCall = 60;  // what the loading screen sets when it downloads
  advanceTo(89'999);
  EXPECT_TRUE(checkTimesMs.empty());
  advanceTo(90'000);
  EXPECT_EQ(checkTimesMs, (std::vector<double>{90'000}));
}

TEST_F(FreshnessTest, SuspendInTheFirst30SecondsStopsItUntilResume) {
  loop.start();
  advanceTo(10'000);
  loop.suspend();
  EXPECT_FALSE(globals.updateServerTimer);
  advanceTo(120'000);
  EXPECT_EQ(loop.ticks(), 0);
  EXPECT_EQ(timers.pending(), 0u);

  loop.resume();
  EXPECT_EQ(clears, 1);
  ASSERT_TRUE(globals.resumeNetworkCheck);
  advanceTo(120'099);
  EXPECT_EQ(loop.ticks(), 0);
  advanceTo(120'100);
  EXPECT_EQ(loop.ticks(), 1);
  advanceTo(123'100);
  EXPECT_EQ(loop.ticks(), 4);
}

TEST_F(FreshnessTest, ResumeBefore2000MsIsPartOfTheLaunch) {
  loop.start();
  advanceTo(1'999);
  loop.resume();
  EXPECT_EQ(clears, 0);
  EXPECT_FALSE(globals.resumeNetworkCheck);
  advanceTo(2'000);
  loop.resume();
  EXPECT_EQ(clears, 1);
  EXPECT_TRUE(globals.resumeNetworkCheck);
}

// A launch-time resume is ignored only as the launch's own: one that answers a suspend is honoured
// however early, or the loop would stay stopped for the whole session.
TEST_F(FreshnessTest, EarlyResumeAfterASuspendRestartsTheLoop) {
  loop.start();
  advanceTo(1'000);
  loop.suspend();
  advanceTo(1'800);
  loop.resume();
  EXPECT_EQ(clears, 1);
  advanceTo(1'900);
  EXPECT_EQ(loop.ticks(), 1);
  advanceTo(5'000);
  EXPECT_EQ(loop.ticks(), 4);
}

TEST_F(FreshnessTest, TickWithin100MsOfResumeEvenWhileBackingOff) {
  serverAnswers = true;
  loop.start();
  advanceTo(35'000);  // checked at 30 s, backing off now
  ASSERT_GT(globals.doNotCall.value_or(0), 0);
  loop.suspend();
  advanceTo(40'000);
  loop.resume();
  advanceTo(40'100);
  EXPECT_EQ(checkTimesMs.back(), 40'100);
  EXPECT_EQ(globals.doNotCall, 19);
  EXPECT_EQ(probes, 1);
}

TEST_F(FreshnessTest, ResumeWithoutNetworkPollsEvery100Ms) {
  loop.start();
  advanceTo(5'000);
  loop.suspend();
  networkUp = false;
  loop.resume();
  advanceTo(6'000);
  EXPECT_EQ(probes, 10);
  EXPECT_EQ(loop.ticks(), 0);
  EXPECT_EQ(timers.pending(), 1u);
  networkUp = true;
  advanceTo(6'100);
  EXPECT_EQ(probes, 11);
  EXPECT_EQ(loop.ticks(), 1);
  EXPECT_FALSE(globals.resumeNetworkCheck);
}

TEST_F(FreshnessTest, ResumeWhileTickingKeepsOneChain) {
  loop.start();
  advanceTo(30'500);
  loop.resume();  // the OS can resume an app it never suspended
  loop.resume();  // and twice
  advanceTo(40'500);
  // 30 s, the resume tick at 30.6 s, then one a second from there.
  EXPECT_EQ(loop.ticks(), 11);
  EXPECT_EQ(timers.pending(), 1u);
}

TEST_F(FreshnessTest, SuspendDuringTheResumePollCancelsIt) {
  loop.start();
  loop.suspend();
  advanceTo(3'000);
  networkUp = false;
  loop.resume();
  advanceTo(3'250);
  loop.suspend();
  networkUp = true;
  advanceTo(10'000);
  EXPECT_EQ(loop.ticks(), 0);
  EXPECT_EQ(timers.pending(), 0u);
}

TEST_F(FreshnessTest, SystemEventsDriveIt) {
  loop.start();
  advanceTo(5'000);
  loop.onSystemEvent(platform::SystemEventType::applicationSuspend);
  EXPECT_EQ(timers.pending(), 0u);
  loop.onSystemEvent(platform::SystemEventType::applicationExit);
  EXPECT_EQ(timers.pending(), 0u);
  loop.onSystemEvent(platform::SystemEventType::applicationResume);
  advanceTo(5'100);
  EXPECT_EQ(loop.ticks(), 1);
}

// A probe that answers later (it runs off the event thread): the poll looks for the answer every
// 10 ms without asking for another probe, and the tick follows the answer.
TEST(FreshnessLoopSlowProbe, WaitsForTheRunningProbesAnswer) {
  platform::Clock clock = platform::Clock::makeVirtual(0);
  platform::Timers timers(clock);
  Globals globals;
  int started = 0, asked = 0;
  std::optional<bool> answer;  // what the running probe has found, once it has
  bool running = false;
  int checks = 0;
  FreshnessLoop loop({timers, clock, globals,
                      [&] {
                        ++checks;
                        return false;
                      },
                      [&]() -> std::optional<bool> {
                        ++asked;
                        if (!running) {
                          running = true;
                          ++started;
                          return std::nullopt;
                        }
                        if (!answer) return std::nullopt;
                        running = false;
                        return std::exchange(answer, std::nullopt);
                      },
                      [] {}});
  auto advanceTo = [&](double ms) {
    while (auto due = timers.nextDueMs()) {
      if (*due > ms) break;
      clock.advanceMs(*due - clock.processMs());
      timers.runDue();
    }
    clock.advanceMs(ms - clock.processMs());
  };
  loop.start();
  loop.suspend();
  advanceTo(5'000);
  loop.resume();
  advanceTo(5'100);  // the first poll starts the probe
  EXPECT_EQ(started, 1);
  advanceTo(5'500);
  EXPECT_EQ(started, 1);
  EXPECT_EQ(asked, 41);  // every 10 ms
  EXPECT_EQ(loop.ticks(), 0);
  answer = false;  // no network: the next probe starts a poll period later
  advanceTo(5'510);
  EXPECT_EQ(loop.ticks(), 0);
  advanceTo(5'609);
  EXPECT_EQ(started, 1);
  advanceTo(5'610);
  EXPECT_EQ(started, 2);
  answer = true;
  advanceTo(5'620);
  EXPECT_EQ(loop.ticks(), 1);
  EXPECT_EQ(checks, 1);
  EXPECT_EQ(timers.pending(), 1u);  // the next tick only
}

TEST(FreshnessLoopLifetime, DestroyedLoopLeavesNothingPendingEvenAfterASharedStateReset) {
  platform::Clock clock = platform::Clock::makeVirtual(0);
  platform::Timers timers(clock);
  Globals globals;
  {
    FreshnessLoop loop({timers, clock, globals, [] { return false; }, [] { return true; }, [] {}});
    loop.start();
    clock.advanceMs(5'000);
    loop.resume();
    EXPECT_EQ(timers.pending(), 2u);  // the first tick and the resume poll
    globals = Globals{};              // a fresh record, as a new launch has
  }
  EXPECT_EQ(timers.pending(), 0u);
}

}  // namespace
}  // namespace tr::shell
