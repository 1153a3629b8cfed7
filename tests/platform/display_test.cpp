/*
 * Checks display objects: their bounds and transforms, their order and ownership in groups, their
 * visibility and their ids. Positions are worked out through the chain of parents, so moving,
 * scaling or hiding a group affects what its children report. Groups share ownership of their
 * children, while a child's link to its parent is a plain pointer that must be cleared when either
 * goes away.
 */
#include "platform/display.hpp"

#include <gtest/gtest.h>

#include <new>
#include <set>

namespace tr::platform {
namespace {

void expectBounds(const Bounds& b, double xMin, double yMin, double xMax, double yMax) {
  EXPECT_NEAR(b.xMin, xMin, 1e-9);
  EXPECT_NEAR(b.yMin, yMin, 1e-9);
  EXPECT_NEAR(b.xMax, xMax, 1e-9);
  EXPECT_NEAR(b.yMax, yMax, 1e-9);
}

TEST(DisplayTest, LocalBoundsFollowTheAnchors) {
  RectShape r(20, 10);
  expectBounds(r.localBounds(), -10, -5, 10, 5);
  // Anchors are fractions of the size: 0 puts the origin on the left edge, so x runs from 0 to 20,
  // and 1 puts it on the bottom edge, so y runs from -10 to 0.
  r.anchorX = 0;
  r.anchorY = 1;
  expectBounds(r.localBounds(), 0, -10, 20, 0);
  PolygonShape p({{0, 0}, {40, 0}, {20, 30}});  // centred on its box
  expectBounds(p.localBounds(), -20, -15, 20, 15);
  CircleShape c(5);
  expectBounds(c.localBounds(), -5, -5, 5, 5);
}

TEST(DisplayTest, ContentBoundsThroughGroupTransforms) {
  auto root = std::make_shared<Group>();
  auto g = root->add<Group>();
  g->x = 100;
  g->y = 50;
  g->xScale = g->yScale = 2;
  auto r = g->add<RectShape>(10, 20);
  r->x = 5;
  r->y = 5;
  // The centre is at 100 + 2 * 5 = 110 and 50 + 2 * 5 = 60, and the doubled half sizes are 10 and
  // 20, giving 100..120 by 40..80.
  expectBounds(r->contentBounds(), 100, 40, 120, 80);
  r->rotation = 90;  // clockwise: the tall box lies on its side
  expectBounds(r->contentBounds(), 90, 50, 130, 70);
  expectBounds(g->contentBounds(), 90, 50, 130, 70);
  const Point c = r->localToContent({5, 0});
  EXPECT_NEAR(c.x, 110, 1e-9);  // +x of a 90 degree turn points down
  EXPECT_NEAR(c.y, 70, 1e-9);
  const Point back = r->contentToLocal(c);
  EXPECT_NEAR(back.x, 5, 1e-9);
  EXPECT_NEAR(back.y, 0, 1e-9);
  EXPECT_TRUE(Group().contentBounds().empty());
}

TEST(DisplayTest, InsertMovesBetweenGroupsAndKeepsOrder) {
  auto a = std::make_shared<Group>();
  auto b = std::make_shared<Group>();
  auto r1 = a->add<RectShape>(1, 1);
  auto r2 = a->add<RectShape>(1, 1);
  auto r3 = a->add<RectShape>(1, 1);
  r1->toFront();
  // Children are listed from back to front, so the front one comes last.
  EXPECT_EQ(a->children(), (std::vector<DisplayHandle>{r2, r3, r1}));
  b->insert(r3);
  EXPECT_EQ(r3->parent(), b.get());
  EXPECT_EQ(a->children(), (std::vector<DisplayHandle>{r2, r1}));
  a->insert(0, r3);
  EXPECT_EQ(a->children(), (std::vector<DisplayHandle>{r3, r2, r1}));
  EXPECT_EQ(b->numChildren(), 0u);
  r2->removeSelf();
  EXPECT_EQ(r2->parent(), nullptr);
  r2->removeSelf();  // harmless
  EXPECT_EQ(a->numChildren(), 2u);
  auto inner = a->add<Group>();
  // The call is ignored: a stays without a parent and inner stays empty.
  inner->insert(a);  // would make a cycle
  EXPECT_EQ(a->parent(), nullptr);
  EXPECT_EQ(inner->numChildren(), 0u);
  inner->removeSelf();
  a.reset();  // children held elsewhere outlive their group
  EXPECT_EQ(r1->parent(), nullptr);
}

TEST(DisplayTest, ShownInTreeNeedsEveryParent) {
  auto root = std::make_shared<Group>();
  auto g = root->add<Group>();
  auto r = g->add<RectShape>(1, 1);
  EXPECT_TRUE(r->isShownInTree());
  g->alpha = 0;
  EXPECT_FALSE(r->isShownInTree());
  g->alpha = 1;
  root->isVisible = false;
  EXPECT_FALSE(r->isShownInTree());
}

// An object made where a freed one lived (the same storage, so the same address) has its own id:
// the slot comes back with the next generation.
TEST(DisplayTest, AnObjectAtAFreedAddressHasANewId) {
  // Raw storage forces both objects to the same address, which the heap would not promise; their
  // destructors must then be called by hand.
  alignas(RectShape) unsigned char storage[sizeof(RectShape)];
  auto* first = new (storage) RectShape(10, 10);
  const DisplayId old = first->id();
  first->~RectShape();
  auto* second = new (storage) RectShape(10, 10);
  EXPECT_EQ(static_cast<void*>(second), static_cast<void*>(storage));
  EXPECT_NE(second->id(), old);
  EXPECT_NE(second->id().key(), old.key());
  // The second object need not get the same slot, so generations are compared only when it does.
  if (second->id().index == old.index) {
    EXPECT_GT(second->id().generation, old.generation);
  }
  second->~RectShape();
}

TEST(DisplayTest, IdsOfLiveObjectsDifferAndCopiesGetTheirOwn) {
  std::vector<std::shared_ptr<DisplayObject>> live;
  std::set<std::uint64_t> keys;
  for (int i = 0; i < 50; ++i) {
    live.push_back(std::make_shared<CircleShape>(i + 1));
    EXPECT_NE(live.back()->id().generation, 0u);
    keys.insert(live.back()->id().key());
  }
  EXPECT_EQ(keys.size(), live.size());
  live.resize(10);  // forty slots freed, then taken again by new objects
  for (int i = 0; i < 40; ++i) live.push_back(std::make_shared<Group>());
  // The set still holds the keys of the forty freed objects, so a reused slot must not bring back
  // an old key.
  for (std::size_t i = 10; i < live.size(); ++i) EXPECT_EQ(keys.count(live[i]->id().key()), 0u) << i;
  RectShape a(5, 5);
  RectShape b = a;
  EXPECT_NE(a.id(), b.id());
  const DisplayId kept = b.id();
  // Assignment copies the contents but not the identity: b keeps the id it got when it was made.
  b = a;
  EXPECT_EQ(b.id(), kept);
}

}  // namespace
}  // namespace tr::platform
