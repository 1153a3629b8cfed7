#include "platform/input.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tr::platform {
namespace {

struct InputFixture : ::testing::Test {
  std::shared_ptr<Group> root = std::make_shared<Group>();
  InputDispatcher input{*root};
  std::vector<std::string> log;

  // A 100 x 100 square centred on (cx, cy) that records touches and taps.
  std::shared_ptr<RectShape> square(Group& parent, const std::string& name, double cx, double cy,
                                    bool handles = true) {
    auto r = parent.add<RectShape>(100, 100);
    r->x = cx;
    r->y = cy;
    r->name = name;
    r->onTouch = [this, name, handles](const TouchEvent& e) {
      static const char* phases[] = {"began", "moved", "ended", "cancelled"};
      log.push_back(name + ":" + phases[static_cast<int>(e.phase)]);
      return handles;
    };
    r->onTap = [this, name, handles](const TapEvent&) {
      log.push_back(name + ":tap");
      return handles;
    };
    return r;
  }
  void touch(TouchPhase phase, double x, double y, int id = 0) { input.dispatch({phase, x, y, id}, 0); }
  std::vector<std::string> names(Point p) {
    std::vector<std::string> out;
    for (DisplayObject* o : input.hitTest(p)) out.push_back(o->name);
    return out;
  }
};

TEST_F(InputFixture, HitTestRunsFrontToBackThroughVisibilityAndClips) {
  root->name = "root";
  auto g = root->add<Group>();
  g->name = "g";
  auto back = square(*g, "back", 50, 50);
  auto front = square(*g, "front", 60, 60);
  auto hidden = square(*root, "hidden", 50, 50);
  hidden->isVisible = false;
  auto clear = square(*root, "clear", 50, 50);
  clear->alpha = 0;
  clear->isHitTestable = true;
  auto ring = root->add<CircleShape>(50);
  ring->name = "circle";
  ring->x = ring->y = 50;

  EXPECT_EQ(names({55, 55}), (std::vector<std::string>{"circle", "clear", "front", "back", "g", "root"}));
  EXPECT_EQ(names({3, 3}), (std::vector<std::string>{"clear", "back", "g", "root"}));  // outside the circle
  EXPECT_EQ(names({500, 500}), std::vector<std::string>{});

  g->isVisible = false;  // an invisible group hides its children
  EXPECT_EQ(names({55, 55}), (std::vector<std::string>{"circle", "clear", "root"}));
  g->isVisible = true;
  g->clip = Bounds{0, 0, 40, 40};
  EXPECT_EQ(names({30, 30}), (std::vector<std::string>{"circle", "clear", "front", "back", "g", "root"}));
  EXPECT_EQ(names({55, 55}), (std::vector<std::string>{"circle", "clear", "root"}));
}

TEST_F(InputFixture, HandledEventStopsAndUnhandledPassesOn) {
  square(*root, "below", 50, 50);
  square(*root, "above", 50, 50, false);
  touch(TouchPhase::began, 50, 50);
  touch(TouchPhase::ended, 50, 50);
  EXPECT_EQ(log, (std::vector<std::string>{"above:began", "below:began", "above:ended", "below:ended",
                                           "above:tap", "below:tap"}));
}

TEST_F(InputFixture, FocusTakesEveryLaterPhaseAndEndsWithTheTouch) {
  auto a = square(*root, "a", 50, 50);
  square(*root, "b", 300, 50);
  // A plain pointer: the handler holding its own square's shared_ptr would keep both alive.
  a->onTouch = [this, self = a.get()](const TouchEvent& e) {
    log.push_back("a:" + std::to_string(static_cast<int>(e.phase)));
    if (e.phase == TouchPhase::began) e.input->setFocus(self, e.id);
    return true;
  };
  touch(TouchPhase::began, 50, 50, 3);
  EXPECT_EQ(input.focus(3), a.get());
  EXPECT_EQ(input.focus(0), nullptr);
  touch(TouchPhase::moved, 300, 50, 3);  // over b, still a's
  touch(TouchPhase::ended, 300, 50, 3);
  EXPECT_EQ(input.focus(3), nullptr);
  EXPECT_EQ(log, (std::vector<std::string>{"a:0", "a:1", "a:2"}));
  touch(TouchPhase::moved, 300, 50, 3);  // a new touch without focus goes where the finger is
  EXPECT_EQ(log.back(), "b:moved");
}

TEST_F(InputFixture, TapComesAfterTheEndOnlyWhenTheFingerStayedClose) {
  square(*root, "s", 50, 50);
  struct Case {
    double dx;
    bool tap;
  } cases[] = {{0, true}, {5, true}, {9.9, true}, {10, false}, {40, false}};
  for (const Case& c : cases) {
    log.clear();
    touch(TouchPhase::began, 50, 50);
    touch(TouchPhase::moved, 50 + c.dx, 50);
    touch(TouchPhase::ended, 50, 50);  // back to the start: the farthest point counts
    std::vector<std::string> expected{"s:began", "s:moved", "s:ended"};
    if (c.tap) expected.push_back("s:tap");
    EXPECT_EQ(log, expected) << c.dx;
  }
  log.clear();
  touch(TouchPhase::began, 50, 50);
  touch(TouchPhase::cancelled, 50, 50);
  EXPECT_EQ(log, (std::vector<std::string>{"s:began", "s:cancelled"}));
}

TEST_F(InputFixture, ModalLayerSwallowsTouchesAboveTheSceneBelow) {
  auto scene = root->add<Group>();
  auto overlay = root->add<Group>();
  square(*scene, "scene", 50, 50);
  square(*overlay, "card", 300, 300);
  input.addModalLayer(overlay.get());
  touch(TouchPhase::began, 50, 50);
  touch(TouchPhase::ended, 50, 50);
  EXPECT_TRUE(log.empty());
  touch(TouchPhase::began, 300, 300);
  touch(TouchPhase::ended, 300, 300);
  EXPECT_EQ(log, (std::vector<std::string>{"card:began", "card:ended", "card:tap"}));
  log.clear();
  overlay->isVisible = false;  // a hidden modal layer keeps nothing away
  touch(TouchPhase::began, 50, 50);
  EXPECT_EQ(log, (std::vector<std::string>{"scene:began"}));
}

// An overlay, then a prompt over it, then an advert card under the prompt: whichever is drawn in
// front takes the touches, and closing one in any order hands them to the next one still open.
TEST_F(InputFixture, TheFrontmostModalLayerTakesTheTouchesWhateverTheOrderTheyOpenAndClose) {
  auto scene = root->add<Group>();
  square(*scene, "scene", 50, 50);
  auto overlay = root->add<Group>();
  square(*overlay, "overlay", 50, 50);
  auto card = root->add<Group>();
  square(*card, "card", 50, 50);
  auto prompt = std::make_shared<Group>();
  square(*prompt, "prompt", 50, 50);
  root->insert(prompt);

  auto tapper = [&] {
    log.clear();
    touch(TouchPhase::began, 50, 50);
    return log.empty() ? std::string("none") : log.front();
  };
  input.addModalLayer(overlay.get());
  input.addModalLayer(prompt.get());
  input.addModalLayer(card.get());  // added last, drawn below the prompt
  EXPECT_EQ(input.modalLayer(), prompt.get());
  EXPECT_EQ(tapper(), "prompt:began");
  touch(TouchPhase::ended, 50, 50);

  input.removeModalLayer(overlay.get());  // closed underneath: changes nothing on top
  EXPECT_EQ(tapper(), "prompt:began");
  touch(TouchPhase::ended, 50, 50);

  prompt->removeSelf();  // taken off the stage without being removed: it no longer counts
  EXPECT_EQ(input.modalLayer(), card.get());
  EXPECT_EQ(tapper(), "card:began");
  touch(TouchPhase::ended, 50, 50);

  {
    std::shared_ptr<Group> last = std::move(card);
    last->removeSelf();  // the card destroyed with nobody removing it
  }
  EXPECT_EQ(input.modalLayer(), nullptr);
  EXPECT_EQ(tapper(), "overlay:began");  // no modal left: the frontmost object under the finger
}

TEST_F(InputFixture, ListenerMayDestroyObjectsFurtherDown) {
  auto below = square(*root, "below", 50, 50);
  auto above = square(*root, "above", 50, 50, false);
  above->onTouch = [&](const TouchEvent&) {
    log.push_back("above");
    below->removeSelf();
    below.reset();
    return false;
  };
  touch(TouchPhase::began, 50, 50);
  EXPECT_EQ(log, (std::vector<std::string>{"above"}));
}

TEST_F(InputFixture, EventsCarryPositionsStartAndTarget) {
  auto s = square(*root, "s", 50, 50);
  std::vector<TouchEvent> seen;
  s->onTouch = [&](const TouchEvent& e) {
    seen.push_back(e);
    return true;
  };
  input.dispatch({TouchPhase::began, 40, 45, 1}, 1000);
  input.dispatch({TouchPhase::moved, 60, 70, 1}, 1033);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[1].x, 60);
  EXPECT_EQ(seen[1].y, 70);
  EXPECT_EQ(seen[1].xStart, 40);
  EXPECT_EQ(seen[1].yStart, 45);
  EXPECT_EQ(seen[1].timeMs, 1033);
  EXPECT_EQ(seen[1].target, s.get());
}

}  // namespace
}  // namespace tr::platform
