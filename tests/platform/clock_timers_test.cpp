/*
 * Checks a clock that can be moved by hand and the timers that run off it. Timers fire only inside
 * runDue(), which compares their due times with the clock, so a test first moves the clock and
 * then runs one pass. The fixture joins these two steps and logs each call with the time of the
 * pass that ran it, so order and lateness can both be read from the log.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/clock.hpp"
#include "platform/timers.hpp"

namespace tr::platform {
namespace {

TEST(ClockTest, VirtualTimeMovesOnlyWhenTold) {
  Clock c = Clock::makeVirtual(1'700'000'000);
  EXPECT_TRUE(c.isVirtual());
  EXPECT_EQ(c.processMs(), 0);
  EXPECT_EQ(c.epochSeconds(), 1'700'000'000);
  c.advanceMs(1500);
  EXPECT_EQ(c.processMs(), 1500);
  EXPECT_DOUBLE_EQ(c.epochSeconds(), 1'700'000'001.5);
  c.setEpochSeconds(100);  // wall time jumps, process time stays
  EXPECT_EQ(c.processMs(), 1500);
  EXPECT_DOUBLE_EQ(c.epochSeconds(), 100);
  c.advanceToMs(1000);  // never backwards
  EXPECT_EQ(c.processMs(), 1500);
  c.advanceToMs(2000.25);
  EXPECT_EQ(c.processMs(), 2000.25);
  // Wall time was set to 100 when process time stood at 1500; the move to 2000.25 adds 500.25 ms,
  // which gives 100.50025.
  EXPECT_DOUBLE_EQ(c.epochSeconds(), 100.50025);
  c.advanceMs(-5);
  EXPECT_EQ(c.processMs(), 2000.25);
}

TEST(ClockTest, RealClockIgnoresVirtualControls) {
  Clock c = Clock::real();
  const double before = c.processMs();
  c.advanceMs(1e9);
  // A virtual clock would have jumped by 1e9 ms; a real one shows only the time the test took, far
  // below this bound.
  EXPECT_LT(c.processMs() - before, 1e6);
  EXPECT_GT(c.epochSeconds(), 1.6e9);
}

struct TimerFixture : ::testing::Test {
  Clock clock = Clock::makeVirtual(0);
  // Built on the clock above, so the clock has to stay declared first.
  Timers timers{clock};
  std::vector<std::string> log;

  std::function<void()> record(std::string what) {
    // The time is read when the call runs, so a timer due at 10 but run by a pass at 15 logs
    // "@15".
    return [this, what] { log.push_back(what + "@" + std::to_string(static_cast<int>(clock.processMs()))); };
  }
  void runTo(double ms) {
    clock.advanceToMs(ms);
    timers.runDue();
  }
};

TEST_F(TimerFixture, RunsInDueOrderWithTiesInSchedulingOrder) {
  timers.performWithDelay(30, record("c"));
  timers.performWithDelay(10, record("a1"));
  timers.performWithDelay(20, record("b"));
  timers.performWithDelay(10, record("a2"));
  EXPECT_EQ(timers.nextDueMs(), 10);
  runTo(15);
  EXPECT_EQ(log, (std::vector<std::string>{"a1@15", "a2@15"}));
  runTo(40);  // one pass late: both remaining ones, still in due order
  EXPECT_EQ(log, (std::vector<std::string>{"a1@15", "a2@15", "b@40", "c@40"}));
  EXPECT_EQ(timers.pending(), 0u);
  EXPECT_FALSE(timers.nextDueMs());
}

TEST_F(TimerFixture, ZeroDelayNeverRunsInsidePerformWithDelay) {
  bool ran = false;
  timers.performWithDelay(0, [&] { ran = true; });
  EXPECT_FALSE(ran);
  timers.runDue();
  EXPECT_TRUE(ran);
}

TEST_F(TimerFixture, CallScheduledDuringAPassRunsInThatPassWhenDue) {
  timers.performWithDelay(10, [&] {
    log.push_back("outer");
    timers.performWithDelay(0, record("inner"));
    // Due at 15, so unlike the inner call it has to wait for a later pass.
    timers.performWithDelay(5, record("later"));
  });
  runTo(10);
  EXPECT_EQ(log, (std::vector<std::string>{"outer", "inner@10"}));
  runTo(15);
  EXPECT_EQ(log.back(), "later@15");
}

TEST_F(TimerFixture, ZeroDelayChainMovesOnePassAtATime) {
  // A call that keeps asking for itself again with no delay must not hold one pass for ever.
  int runs = 0;
  std::function<void()> again = [&] {
    // The limit of 1000 makes a broken pass end and fail the count below instead of hanging.
    if (++runs < 1000) timers.performWithDelay(0, again);
  };
  timers.performWithDelay(10, again);
  runTo(10);
  // The delayed call makes it 1 and its zero-delay child 2. That child's own zero-delay request
  // waits, and each later pass then adds one.
  EXPECT_EQ(runs, 2);  // the first zero delay still runs in the pass that asked for it
  timers.runDue();
  EXPECT_EQ(runs, 3);
  timers.runDue();
  EXPECT_EQ(runs, 4);
  EXPECT_EQ(timers.pending(), 1u);
}

TEST_F(TimerFixture, CancellationBeforeAndFromInsideCallbacks) {
  // Declared ahead of the callback, which reads it by reference only when it runs; by then it
  // holds the real id.
  TimerId second = 0;
  const TimerId first = timers.performWithDelay(10, [&] {
    log.push_back("first");
    EXPECT_TRUE(timers.cancel(second));  // due in this same pass, but now gone
  });
  second = timers.performWithDelay(10, record("second"));
  const TimerId third = timers.performWithDelay(20, record("third"));
  EXPECT_TRUE(timers.cancel(third));
  EXPECT_FALSE(timers.cancel(third));
  // 0 is not the id of any timer, so cancelling it reports false.
  EXPECT_FALSE(timers.cancel(0));
  runTo(50);
  EXPECT_EQ(log, (std::vector<std::string>{"first"}));
  EXPECT_FALSE(timers.cancel(first));  // already ran
}

TEST_F(TimerFixture, RepeatsAreSpacedByTheirDelayAndCanCancelThemselves) {
  timers.performWithDelay(100, record("three"), 3);
  int forever = 0;
  TimerId self = 0;
  self = timers.performWithDelay(
      50,
      [&] {
        if (++forever == 4) timers.cancel(self);
      },
      0);
  // Steps of 25 land exactly on each due time of both timers. The endless one, with a count of 0,
  // runs at 50, 100, 150 and 200 and then cancels itself.
  for (double t = 25; t <= 1000; t += 25) runTo(t);
  EXPECT_EQ(log, (std::vector<std::string>{"three@100", "three@200", "three@300"}));
  EXPECT_EQ(forever, 4);
  EXPECT_EQ(timers.pending(), 0u);
}

TEST_F(TimerFixture, LateRepeatKeepsItsScheduleAndCatchesUpInOnePass) {
  timers.performWithDelay(100, record("r"), 3);
  runTo(250);  // due at 100 and 200
  EXPECT_EQ(log, (std::vector<std::string>{"r@250", "r@250"}));
  // Counted from the schedule, not from the late pass, which would have given 350.
  EXPECT_EQ(timers.nextDueMs(), 300);
}

TEST_F(TimerFixture, ZeroDelayRepeatRunsOncePerPass) {
  int runs = 0;
  timers.performWithDelay(
      0, [&] { ++runs; }, 0);
  // A repeat with no delay is due again at once; catching up as the late repeat does would never
  // end the pass.
  timers.runDue();
  timers.runDue();
  timers.runDue();
  EXPECT_EQ(runs, 3);
}

TEST_F(TimerFixture, CancelAllFromInsideACallback) {
  timers.performWithDelay(10, [&] {
    log.push_back("a");
    timers.cancelAll();
  });
  timers.performWithDelay(10, record("b"));
  timers.performWithDelay(20, record("c"), 0);
  runTo(30);
  EXPECT_EQ(log, (std::vector<std::string>{"a"}));
  // Also covers the endless repeat due at 20, which had not yet run when everything was cancelled.
  EXPECT_EQ(timers.pending(), 0u);
}

}  // namespace
}  // namespace tr::platform
