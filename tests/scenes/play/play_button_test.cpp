// The play button over the launched game: its three states, the 500 ms frame alternation, the
// sunbeam star's tweens, and a tap plate that takes taps only while the button is shown.
#include "scenes/play/play_button.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "play_world.hpp"

namespace tr::testing {
namespace {

using scenes::PlayButtonState;

// Checks the play button on the launched game by calling visible(), invisible(), grey() and stop()
// and reading back alphas, scales, the star's seed and the taps counted. The fixture puts a large
// rectangle in the group before the button, so a tap the plate refuses lands there and raises
// tapsBelow, while one it takes raises actions. The button's timer and tweens belong to the scope
// in PlayWorld, and time moves only when a test advances the virtual clock.
class PlayButtonTest : public ::testing::Test {
 protected:
  PlayButtonTest() {
    // Something under the button that hears the taps the plate lets through.
    auto below = w.group->add<platform::RectShape>(400, 400);
    below->x = ctx.width() / 2;
    below->y = ctx.height() - 100;
    below->isHitTestable = true;
    below->onTap = [this](const platform::TapEvent&) {
      ++tapsBelow;
      // Returning true marks the tap as handled.
      return true;
    };
    button = scenes::makePlayButton(ctx, w.scope, *w.group, [this] { ++actions; });
    // The group's children are the rectangle at 0, the star at 1, the two frames at 2 and 3 and
    // the plate at 4. If that order changes, the cast gives null, which the first test asserts
    // against.
    image1 = std::dynamic_pointer_cast<platform::Image>(w.group->children()[2]);
    image2 = std::dynamic_pointer_cast<platform::Image>(w.group->children()[3]);
  }

  // Measured up from the bottom of the screen: the spacer, then half a button.
  double middleY() const {
    return ctx.height() - (ctx.constants.BAR_BOTTOM_SPACER_SIZE + ctx.constants.BAR_BUTTON_SIZE / 2);
  }
  void tap(double x, double y) {
    w.world.rt().touch({platform::TouchPhase::began, x, y, 0});
    w.world.rt().touch({platform::TouchPhase::ended, x, y, 0});
  }
  void tapMiddle() { tap(ctx.width() / 2, middleY()); }
  std::pair<double, double> frames() const { return {image1->alpha, image2->alpha}; }

  // Declared before ctx and button: the context comes from it, and members are destroyed in
  // reverse, so the button goes before the group and scope it was given.
  PlayWorld w;
  scenes::SceneContext ctx = w.ctx();
  int actions = 0, tapsBelow = 0;
  std::unique_ptr<scenes::PlayButton> button;
  std::shared_ptr<platform::Image> image1, image2;
};

TEST_F(PlayButtonTest, MadeHiddenInTheClocksPlaceWithItsPartsInOrder) {
  const double b = ctx.constants.BAR_BUTTON_SIZE;
  const auto& kids = w.group->children();
  ASSERT_EQ(kids.size(), 5u);
  EXPECT_EQ(kids[1], button->star());
  EXPECT_EQ(kids[4], button->tapPlate());
  ASSERT_TRUE(image1 && image2);
  EXPECT_DOUBLE_EQ(image1->width, 2 * b);
  EXPECT_DOUBLE_EQ(image1->height, b);
  EXPECT_DOUBLE_EQ(button->star()->radius, 5);
  const platform::Bounds plate = button->tapPlate()->contentBounds();
  // Two button widths for the image plus 10 units on either side; the height gets the same margin.
  EXPECT_NEAR(plate.width(), 2 * b + 20, 1e-9);
  EXPECT_NEAR(plate.height(), b + 20, 1e-9);
  EXPECT_NEAR((plate.yMin + plate.yMax) / 2, middleY(), 1e-9);
  for (const auto& part : {kids[1], kids[2], kids[3]}) {
    EXPECT_DOUBLE_EQ(part->x, ctx.width() / 2);
    EXPECT_DOUBLE_EQ(part->alpha, 0);
  }
  EXPECT_EQ(button->state(), PlayButtonState::hidden);
  // The headless renderer is a software one.
  const auto& lines = w.world.debugLines();
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                          [](const std::string& l) {
                            return l.find(": This device DOES NOT support advanced graphic effects") !=
                                   std::string::npos;
                          }),
            1);
}

TEST_F(PlayButtonTest, TheTapPlateTakesTapsOnlyWhileShown) {
  tapMiddle();
  EXPECT_EQ(actions, 0);
  EXPECT_EQ(tapsBelow, 1);
  button->visible();
  tapMiddle();
  // The plate reaches 10 units past the images on every side.
  const double b = ctx.constants.BAR_BUTTON_SIZE;
  // The plate ends b + 10 from the centre across and b / 2 + 10 down, so 9 is still inside at the
  // corner, and 11 in the later tap is outside.
  tap(ctx.width() / 2 + b + 9, middleY() + b / 2 + 9);
  EXPECT_EQ(actions, 2);
  EXPECT_EQ(tapsBelow, 1);
  tap(ctx.width() / 2 + b + 11, middleY());
  EXPECT_EQ(tapsBelow, 2);
  button->invisible();
  tapMiddle();
  button->visible();
  button->grey();
  tapMiddle();
  EXPECT_EQ(actions, 2);
  // One tap while hidden, one beyond the edge, one after invisible() and one while grey.
  EXPECT_EQ(tapsBelow, 4);
}

TEST_F(PlayButtonTest, ShownItAlternatesItsFramesEvery500Ms) {
  button->visible();
  EXPECT_EQ(button->state(), PlayButtonState::shown);
  using F = std::pair<double, double>;
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(frames(), i % 2 == 0 ? F(1, 0) : F(0, 1));
    w.advance(500);
  }
  button->invisible();
  EXPECT_EQ(frames(), F(0, 0));
  w.advance(2000);
  EXPECT_EQ(frames(), F(0, 0));
  // Shown again, it starts from frame 1 and keeps one alternation only.
  button->visible();
  // Half way to a frame change. A timer left over from the first visible() would fire 250 ms after
  // the second, and the check at 500 ms would then find frame 1 again instead of frame 2.
  w.advance(250);
  button->visible();
  EXPECT_EQ(frames(), F(1, 0));
  w.advance(500);
  EXPECT_EQ(frames(), F(0, 1));
  w.advance(250);
  EXPECT_EQ(frames(), F(0, 1));
}

TEST_F(PlayButtonTest, TheStarGrowsAndShimmersWhileShown) {
  auto star = button->star();
  button->visible();
  EXPECT_DOUBLE_EQ(star->alpha, 1);
  ASSERT_TRUE(star->sunbeam);
  EXPECT_DOUBLE_EQ(star->sunbeam->posX, 0.5);
  EXPECT_DOUBLE_EQ(star->sunbeam->posY, 0.5);
  EXPECT_DOUBLE_EQ(star->sunbeam->aspectRatio, 1);
  EXPECT_DOUBLE_EQ(star->sunbeam->seed, 70);
  w.advance(500);
  // Half way from scale 1 to 50 is 25.5, give or take 1.96.
  EXPECT_NEAR(star->xScale, 1 + 49 * 0.5, 49 * 0.04);
  w.advance(600);
  EXPECT_DOUBLE_EQ(star->xScale, 50);
  EXPECT_DOUBLE_EQ(star->yScale, 50);
  // Seed 70 to 80 over 5 s, back over the next 5 s, and again.
  struct Sample {
    double atMs, seed;
  };
  // The 500 and 600 ms already run since visible(). Sample times count from there too, so the
  // first step is 2500 - 1100 = 1400 ms.
  double t = 1100;
  for (const Sample& s : {Sample{2500, 75}, Sample{5000, 80}, Sample{7500, 75}, Sample{10000, 70},
                          Sample{12500, 75}, Sample{15000, 80}, Sample{40000, 70}}) {
    SCOPED_TRACE(s.atMs);
    w.advance(s.atMs - t);
    t = s.atMs;
    EXPECT_NEAR(star->sunbeam->seed, s.seed, 0.5);
  }
}

// One button goes through both rounds, so the second also shows that visible() restores a star
// that has shrunk and lost its sunbeam.
TEST_F(PlayButtonTest, HiddenOrGreyTheStarShrinksAndFadesIn500Ms) {
  for (bool grey : {false, true}) {
    SCOPED_TRACE(grey);
    auto star = button->star();
    button->visible();
    w.advance(3000);
    const double seed = star->sunbeam->seed;
    grey ? button->grey() : button->invisible();
    EXPECT_EQ(button->state(), grey ? PlayButtonState::grey : PlayButtonState::hidden);
    EXPECT_DOUBLE_EQ(image1->alpha, grey ? 0.5 : 0);
    EXPECT_DOUBLE_EQ(image2->alpha, 0);
    w.advance(250);
    EXPECT_NEAR(star->alpha, 0.5, 0.08);
    // The midpoint between 50 and 0.02.
    EXPECT_NEAR(star->xScale, 25.01, 2);
    EXPECT_DOUBLE_EQ(star->sunbeam->seed, seed);  // the shimmer stopped
    w.advance(300);
    EXPECT_DOUBLE_EQ(star->alpha, 0);
    EXPECT_DOUBLE_EQ(star->xScale, 0.02);
    EXPECT_FALSE(star->sunbeam);
    w.advance(2000);
    EXPECT_DOUBLE_EQ(image1->alpha, grey ? 0.5 : 0);  // no frame change once hidden or grey
  }
}

TEST_F(PlayButtonTest, StopEndsTheAlternationAndTheStarTweens) {
  auto star = button->star();
  button->visible();
  // At 700 ms the first frame change is past and both growth and shimmer are still running, so
  // stop() has to halt all three where they are. It resets nothing: alphas, scale and seed keep
  // their values.
  w.advance(700);
  button->stop();
  const auto shown = frames();
  const double scale = star->xScale, seed = star->sunbeam->seed;
  w.advance(6000);
  EXPECT_EQ(frames(), shown);
  EXPECT_DOUBLE_EQ(star->xScale, scale);
  EXPECT_DOUBLE_EQ(star->sunbeam->seed, seed);
  EXPECT_EQ(w.world.rt().transitions().running(), 0u);
}

TEST_F(PlayButtonTest, ItsScopesEndStopsItsTimerAndTweensAndNoOneElses) {
  platform::Runtime& rt = w.world.rt();
  const std::size_t timers = rt.timers().pending(), tweens = rt.transitions().running();
  auto other = w.group->add<platform::RectShape>(4, 4);
  platform::Scope elsewhere(rt);
  // A tween on the same runtime but under another scope, which must outlive the end of w.scope.
  elsewhere.to(other, {.x = 100}, {.timeMs = 5000});
  auto star = button->star();
  button->visible();
  w.advance(700);
  EXPECT_EQ(rt.timers().pending(), timers + 1);       // the alternation
  EXPECT_EQ(rt.transitions().running(), tweens + 3);  // growth, shimmer and the other owner's
  w.scope.end();
  EXPECT_EQ(rt.timers().pending(), timers);
  EXPECT_EQ(rt.transitions().running(), tweens + 1);
  const auto shown = frames();
  const double scale = star->xScale;
  // The other tween needs 5000 ms and has had 700, so this lets it finish.
  w.advance(6000);
  EXPECT_EQ(frames(), shown);
  EXPECT_DOUBLE_EQ(star->xScale, scale);
  EXPECT_DOUBLE_EQ(other->x, 100);  // the other owner's tween ran to its end
  // Shown again after its scope has ended, it starts nothing.
  button->invisible();
  button->visible();
  EXPECT_EQ(rt.timers().pending(), timers);
}

TEST_F(PlayButtonTest, ATapAfterTheButtonIsGoneCallsNothing) {
  button->visible();
  // This pointer keeps the plate alive after the button is destroyed. The button was visible first
  // because a hidden plate lets taps through, and the test would prove nothing.
  auto plate = button->tapPlate();
  button.reset();
  tapMiddle();
  EXPECT_EQ(actions, 0);
}

}  // namespace
}  // namespace tr::testing
