#include "platform/scroll_view.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "platform/input.hpp"

namespace tr::platform {
namespace {

// A 100 x 100 view at (20, 20) over ten rows 40 high; each row records its taps.
struct ScrollFixture : ::testing::Test {
  std::shared_ptr<Group> root = std::make_shared<Group>();
  InputDispatcher input{*root};
  std::shared_ptr<ScrollView> view = root->add<ScrollView>(100, 100);
  std::vector<int> tapped;

  void SetUp() override {
    view->x = view->y = 20;
    for (int i = 0; i < 10; ++i) {
      auto row = view->content().add<RectShape>(100, 40);
      row->anchorX = row->anchorY = 0;
      row->y = 40 * i;
      row->onTap = [this, i](const TapEvent&) {
        tapped.push_back(i);
        return true;
      };
    }
    view->setScrollHeight(400);
  }
  void drag(double y1, double y2) {
    input.dispatch({TouchPhase::began, 70, y1}, 0);
    input.dispatch({TouchPhase::moved, 70, (y1 + y2) / 2}, 10);
    input.dispatch({TouchPhase::moved, 70, y2}, 20);
    input.dispatch({TouchPhase::ended, 70, y2}, 30);
  }
  void tap(double x, double y) {
    input.dispatch({TouchPhase::began, x, y}, 0);
    input.dispatch({TouchPhase::ended, x, y}, 10);
  }
};

TEST_F(ScrollFixture, DragScrollsWithinRangeAndIsNoTap) {
  drag(110, 30);
  EXPECT_EQ(view->scrollY(), 80);
  EXPECT_TRUE(tapped.empty());
  drag(30, 110);
  drag(30, 110);  // past the top
  EXPECT_EQ(view->scrollY(), 0);
  for (int i = 0; i < 5; ++i) drag(115, 25);  // past the bottom
  EXPECT_EQ(view->scrollY(), 300);
  EXPECT_EQ(view->maxScrollY(), 300);
}

TEST_F(ScrollFixture, TapsReachTheScrolledRowUnderTheFinger) {
  view->scrollTo(80);
  tap(70, 70);  // frame y 50 + scroll 80 = row 3
  EXPECT_EQ(tapped, (std::vector<int>{3}));
}

TEST_F(ScrollFixture, ContentOutsideTheFrameIsClipped) {
  tap(70, 150);  // row 3 lies here unscrolled, but below the frame
  EXPECT_TRUE(tapped.empty());
  EXPECT_TRUE(input.hitTest({70, 150}).empty());
}

TEST_F(ScrollFixture, LockedViewDoesNotScrollButStillTaps) {
  view->setLocked(true);
  drag(110, 30);
  EXPECT_EQ(view->scrollY(), 0);
  tap(70, 30);
  EXPECT_EQ(tapped, (std::vector<int>{0}));
}

TEST_F(ScrollFixture, DragKeepsScrollingWhenTheFingerLeavesTheFrame) {
  input.dispatch({TouchPhase::began, 70, 110}, 0);
  input.dispatch({TouchPhase::moved, 70, -200}, 10);  // far above the frame
  EXPECT_EQ(view->scrollY(), 300);
  input.dispatch({TouchPhase::ended, 70, -200}, 20);
  EXPECT_EQ(input.focus(0), nullptr);
}

TEST_F(ScrollFixture, ScrollHeightDefaultsToTheContent) {
  view->setScrollHeight(0);
  EXPECT_EQ(view->maxScrollY(), 300);  // ten rows of 40 in a frame of 100
  view->setScrollHeight(50);           // shorter than the frame: nothing to scroll, and the position follows
  EXPECT_EQ(view->maxScrollY(), 0);
}

TEST_F(ScrollFixture, TheWheelScrollsTheViewUnderThePointerOnly) {
  EXPECT_TRUE(wheelScroll(input, {70, 70}, 50));
  EXPECT_DOUBLE_EQ(view->scrollY(), 50);
  EXPECT_TRUE(wheelScroll(input, {70, 70}, 1000));  // clamped to the range
  EXPECT_DOUBLE_EQ(view->scrollY(), 300);
  EXPECT_TRUE(wheelScroll(input, {70, 70}, -1000));
  EXPECT_DOUBLE_EQ(view->scrollY(), 0);
  EXPECT_FALSE(wheelScroll(input, {200, 200}, 50));  // outside the view
  view->setLocked(true);
  EXPECT_FALSE(wheelScroll(input, {70, 70}, 50));
  view->setLocked(false);
  // A card over the view takes the wheel: the list under it stays put.
  auto card = root->add<RectShape>(200, 200);
  card->anchorX = card->anchorY = 0;
  card->onTap = [](const TapEvent&) { return true; };
  EXPECT_FALSE(wheelScroll(input, {70, 70}, 50));
  EXPECT_DOUBLE_EQ(view->scrollY(), 0);
}

}  // namespace
}  // namespace tr::platform
