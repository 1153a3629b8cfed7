#include "platform/transitions.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tr::platform {
namespace {

TEST(EaseTest, EveryEasingStartsAtZeroAndEndsAtOne) {
  for (Easing e : {Easing::linear, Easing::inQuad, Easing::outQuad, Easing::inOutQuad, Easing::outExpo,
                   Easing::inOutSine, Easing::outBack}) {
    EXPECT_EQ(ease(e, 0), 0) << static_cast<int>(e);
    EXPECT_EQ(ease(e, 1), 1) << static_cast<int>(e);
  }
}

TEST(EaseTest, ShapesAtTheMiddle) {
  struct Case {
    Easing e;
    double t, expected;
  } cases[] = {
      {Easing::linear, 0.5, 0.5},       {Easing::inQuad, 0.5, 0.25},      {Easing::outQuad, 0.5, 0.75},
      {Easing::inOutQuad, 0.25, 0.125}, {Easing::inOutQuad, 0.75, 0.875}, {Easing::inOutSine, 0.5, 0.5},
      {Easing::outExpo, 0.1, 0.5},
  };
  for (const Case& c : cases) EXPECT_NEAR(ease(c.e, c.t), c.expected, 1e-12) << static_cast<int>(c.e);
  EXPECT_GT(ease(Easing::outBack, 0.6), 1.0);  // overshoots before settling
  EXPECT_EQ(ease(Easing::inQuad, 2), 1);       // clamped
}

struct TweenFixture : ::testing::Test {
  Clock clock = Clock::makeVirtual(0);
  Transitions transitions{clock};
  std::shared_ptr<RectShape> rect = std::make_shared<RectShape>(10, 10);

  void at(double ms) {
    clock.advanceToMs(ms);
    transitions.step();
  }
};

TEST_F(TweenFixture, DelayThenStartValuesReadWhenTheDelayEnds) {
  int completions = 0;
  TweenTo to;
  to.x = 100;
  to.alpha = 0;
  transitions.to(rect, to, {.timeMs = 200, .delayMs = 100, .onComplete = [&] { ++completions; }});
  at(50);
  EXPECT_EQ(rect->x, 0);
  rect->x = 10;  // moved during the delay: the tween starts from here
  at(100);
  EXPECT_EQ(rect->x, 10);
  at(200);
  EXPECT_DOUBLE_EQ(rect->x, 55);
  EXPECT_DOUBLE_EQ(rect->alpha, 0.5);
  EXPECT_EQ(rect->y, 0);  // not tweened
  EXPECT_EQ(completions, 0);
  at(350);
  EXPECT_EQ(rect->x, 100);
  EXPECT_EQ(rect->alpha, 0);
  EXPECT_EQ(completions, 1);
  EXPECT_EQ(transitions.running(), 0u);
  at(500);
  EXPECT_EQ(completions, 1);
}

TEST_F(TweenFixture, EasingAppliesBetweenTheEnds) {
  TweenTo to;
  to.rotation = 90;
  transitions.to(rect, to, {.timeMs = 100, .easing = Easing::inQuad});
  at(50);
  EXPECT_DOUBLE_EQ(rect->rotation, 22.5);
  at(100);
  EXPECT_EQ(rect->rotation, 90);
}

TEST_F(TweenFixture, CancelOneForAnObjectOrAllWithoutCompletion) {
  int completions = 0;
  auto other = std::make_shared<CircleShape>(5);
  auto done = [&] { ++completions; };
  TweenTo right;
  right.x = 100;
  const TransitionId a = transitions.to(rect, right, {.timeMs = 100, .onComplete = done});
  TweenTo up;
  up.y = -100;
  transitions.to(rect, up, {.timeMs = 100, .onComplete = done});
  transitions.to(other, right, {.timeMs = 100, .onComplete = done});
  double v = 0;
  transitions.value(0, 1, [&](double x) { v = x; }, {.timeMs = 100, .onComplete = done});
  at(50);
  EXPECT_TRUE(transitions.isRunning(a));
  EXPECT_TRUE(transitions.cancel(a));
  EXPECT_FALSE(transitions.cancel(a));
  EXPECT_FALSE(transitions.isRunning(a));
  transitions.cancelFor(rect.get());
  EXPECT_EQ(transitions.running(), 2u);
  at(100);
  EXPECT_EQ(rect->x, 50);
  EXPECT_EQ(rect->y, -50);
  EXPECT_EQ(other->x, 100);
  EXPECT_EQ(v, 1);
  EXPECT_EQ(completions, 2);
  transitions.to(other, up, {.timeMs = 100, .onComplete = done});
  transitions.cancelAll();
  at(300);
  EXPECT_EQ(other->y, 0);
  EXPECT_EQ(completions, 2);
}

TEST_F(TweenFixture, DestroyedTargetOrOwnerEndsQuietly) {
  int completions = 0;
  TweenTo to;
  to.x = 100;
  transitions.to(rect, to, {.timeMs = 100, .onComplete = [&] { ++completions; }});
  auto owner = std::make_shared<int>(0);
  int setterCalls = 0;
  transitions.value(
      0, 1, [&](double) { ++setterCalls; }, {.timeMs = 100, .onComplete = [&] { ++completions; }}, owner);
  at(50);
  EXPECT_EQ(setterCalls, 1);
  rect.reset();
  owner.reset();
  at(100);
  EXPECT_EQ(completions, 0);
  EXPECT_EQ(setterCalls, 1);
  EXPECT_EQ(transitions.running(), 0u);
}

TEST_F(TweenFixture, CompletionMayStartTheNextTween) {
  TweenTo out, back;
  out.x = 100;
  back.x = 0;
  transitions.to(rect, out,
                 {.timeMs = 100, .onComplete = [&] { transitions.to(rect, back, {.timeMs = 100}); }});
  at(100);
  EXPECT_EQ(rect->x, 100);
  EXPECT_EQ(transitions.running(), 1u);
  at(150);
  EXPECT_DOUBLE_EQ(rect->x, 50);  // timed from the completion at 100, starting from x = 100
  at(200);
  EXPECT_EQ(rect->x, 0);
}

TEST_F(TweenFixture, CompletionCancellingTweensThatFinishInTheSameStep) {
  // A scene that hides from one completion cancels everything: the others due at the same step
  // must not complete into the hidden scene.
  std::vector<std::string> done;
  auto other = std::make_shared<CircleShape>(5);
  TweenTo right;
  right.x = 100;
  TransitionId second = 0;
  transitions.to(rect, right, {.timeMs = 100, .onComplete = [&] {
                                 done.push_back("first");
                                 EXPECT_TRUE(transitions.cancel(second));
                                 EXPECT_FALSE(transitions.cancel(second));
                                 transitions.cancelAll();
                               }});
  second = transitions.value(0, 1, nullptr, {.timeMs = 100, .onComplete = [&] { done.push_back("second"); }});
  transitions.to(other, right, {.timeMs = 100, .onComplete = [&] { done.push_back("third"); }});
  at(100);
  EXPECT_EQ(done, (std::vector<std::string>{"first"}));
  EXPECT_EQ(other->x, 100);  // it did finish moving; only its completion was cancelled
  EXPECT_EQ(transitions.running(), 0u);
  at(200);
  EXPECT_EQ(done.size(), 1u);
}

TEST_F(TweenFixture, ZeroTimeJumpsToTheEnd) {
  TweenTo to;
  to.xScale = 2;
  bool done = false;
  transitions.to(rect, to, {.timeMs = 0, .onComplete = [&] { done = true; }});
  at(0);
  EXPECT_EQ(rect->xScale, 2);
  EXPECT_TRUE(done);
}

}  // namespace
}  // namespace tr::platform
