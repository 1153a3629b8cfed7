// A real Box2D world stepped at the game's 30 frames a second.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/display.hpp"
#include "platform/physics.hpp"

namespace tr::platform {
namespace {

constexpr double kFrame = 1.0 / 30;
constexpr double kUnitsPerMetre = 40;  // the backend's scale, needed only to check masses

std::shared_ptr<RectShape> rectAt(double x, double y, double w = 36, double h = 36) {
  auto r = std::make_shared<RectShape>(w, h);
  r->x = x;
  r->y = y;
  return r;
}

class WorldTest : public ::testing::Test {
 protected:
  WorldTest() : world(makePhysicsWorld()) {
    world->setGravity({0, 0});
    world->start();
  }
  void run(int frames) {
    for (int i = 0; i < frames; ++i) world->step(kFrame);
  }
  // A box body on a new rect object; the object is kept alive by the test.
  BodyHandle box(double x, double y, BodyDef def = {}, BodyRecord record = {}) {
    objects.push_back(rectAt(x, y, def.width > 0 ? def.width : 36, def.height > 0 ? def.height : 36));
    return world->addBody(objects.back(), def, std::move(record));
  }
  BodyDef floorDef() {
    BodyDef d;
    d.type = BodyType::staticBody;
    d.width = 400;
    d.height = 20;
    return d;
  }

  std::unique_ptr<PhysicsWorld> world;
  std::vector<DisplayHandle> objects;
};

TEST_F(WorldTest, DroppedBodyFallsAtTheGravityGivenInContentUnits) {
  world->setGravity({0, 400});
  BodyHandle b = box(100, 0);
  run(30);
  // One second of free fall: about g t^2 / 2, and Box2D's semi-implicit Euler adds one step's worth.
  EXPECT_NEAR(b->position().y, 0.5 * 400 * (1 + kFrame), 2);
  EXPECT_NEAR(b->position().x, 100, 1e-3);
  EXPECT_NEAR(b->linearVelocity().y, 400, 1);
}

TEST_F(WorldTest, BoxRestsOnAStaticFloorAtItsHalfHeight) {
  world->setGravity({0, 400});
  BodyHandle floor = box(200, 210, floorDef());  // top edge at y = 200
  BodyDef tall;
  tall.height = 60;
  tall.width = 20;
  BodyHandle b = box(200, 100, tall);
  run(90);
  EXPECT_NEAR(b->position().y, 200 - 30, 1.5);  // both shapes carry a thin skin
  EXPECT_NEAR(b->linearVelocity().y, 0, 1);
  EXPECT_EQ(floor->position().y, 210);
}

TEST_F(WorldTest, CircleAndPolygonRestOnTheirOwnShapes) {
  world->setGravity({0, 400});
  box(200, 210, floorDef());
  BodyDef round;
  round.radius = 15;
  BodyHandle ball = box(100, 100, round);
  BodyDef tri;
  tri.polygon = {{-20, 10}, {20, 10}, {0, -30}};  // base 10 units below the centre
  BodyHandle wedge = box(300, 100, tri);
  run(90);
  EXPECT_NEAR(ball->position().y, 200 - 15, 1.5);
  EXPECT_NEAR(wedge->position().y, 200 - 10, 1.5);
}

TEST_F(WorldTest, ShapesBox2dCannotTakeAreRefused) {
  struct Case {
    std::string name;
    BodyDef def;
  };
  auto withPolygon = [](std::vector<Point> pts) {
    BodyDef d;
    d.polygon = std::move(pts);
    return d;
  };
  BodyDef nanRadius;
  nanRadius.radius = std::nan("");
  std::vector<Point> nine;
  for (int i = 0; i < 9; ++i) nine.push_back({20 * std::cos(i * 0.7), 20 * std::sin(i * 0.7)});
  const std::vector<Case> cases = {
      {"two points", withPolygon({{0, 0}, {10, 0}})},
      {"points on a line", withPolygon({{0, 0}, {10, 10}, {20, 20}})},
      {"nine points", withPolygon(nine)},
      {"not a number", nanRadius},
  };
  for (const auto& c : cases) {
    EXPECT_THROW(box(0, 0, c.def), std::invalid_argument) << c.name;
  }
  // A box with no size of its own and an object that has none either.
  auto line = std::make_shared<LineShape>(std::vector<Point>{});
  EXPECT_THROW(world->addBody(line, BodyDef{}), std::invalid_argument);
  EXPECT_EQ(world->bodyCount(), 0u);
}

TEST_F(WorldTest, BoxTakesTheObjectsSizeWhenTheDefGivesNone) {
  world->setGravity({0, 400});
  box(200, 210, floorDef());
  auto tall = rectAt(200, 100, 20, 60);
  BodyHandle b = world->addBody(tall, BodyDef{});
  run(90);
  EXPECT_NEAR(b->position().y, 200 - 30, 1.5);
}

TEST_F(WorldTest, DampingSlowsMotionAndSpin) {
  BodyDef loose;
  BodyDef damped;
  damped.linearDamping = 5;
  damped.angularDamping = 3;
  BodyHandle a = box(0, 0, loose);
  BodyHandle b = box(0, 200, damped);
  for (const BodyHandle& body : {a, b}) {
    body->setLinearVelocity({300, 0});
    body->setAngularVelocity(360);
  }
  run(30);
  EXPECT_NEAR(a->position().x, 300, 1);
  EXPECT_NEAR(a->linearVelocity().x, 300, 0.5);
  EXPECT_NEAR(a->angularVelocity(), 360, 0.5);
  // Damping 5 leaves (1 + 5/30)^-30 of the speed after a second, and about v/5 of travel.
  EXPECT_NEAR(b->linearVelocity().x, 300 * std::pow(1 + 5 * kFrame, -30), 0.5);
  EXPECT_LT(b->position().x, 300 / 5.0 + 1);
  EXPECT_LT(b->angularVelocity(), 360 * 0.1);
}

TEST_F(WorldTest, ImpulsesChangeVelocityByImpulseOverMass) {
  BodyHandle b = box(100, 100);  // 36 x 36 units, density 1
  const double side = 36 / kUnitsPerMetre;
  const double mass = side * side;
  const double inertia = mass * (side * side + side * side) / 12;
  b->applyLinearImpulse({10, -5});
  b->applyAngularImpulse(0.05);
  EXPECT_NEAR(b->linearVelocity().x, 10 / mass * kUnitsPerMetre, 0.5);
  EXPECT_NEAR(b->linearVelocity().y, -5 / mass * kUnitsPerMetre, 0.5);
  EXPECT_NEAR(b->angularVelocity(), 0.05 / inertia * 180 / std::numbers::pi, 0.5);
  run(1);
  EXPECT_GT(b->position().x, 100);
  EXPECT_LT(b->position().y, 100);
  EXPECT_GT(b->rotation(), 0);  // positive turns clockwise on screen, as display rotation does
}

TEST_F(WorldTest, TwoBodiesCollidingGiveOneReportWithBothRecords) {
  BodyRecord left{"Tile", "left", 1};
  BodyRecord right{"Tile", "right", 2};
  BodyDef def;
  def.bounce = 0.3;
  BodyHandle a = box(100, 100, def, left);
  BodyHandle b = box(200, 100, def, right);
  a->setLinearVelocity({200, 0});
  b->setLinearVelocity({-200, 0});
  std::vector<int> reports;
  std::vector<std::string> names;
  world->addContactListener([&](const Contact& c) {
    // Delivered after the step, with the objects already moved.
    EXPECT_EQ(c.a->object.lock()->x, c.a->position().x);
    EXPECT_EQ(&c.recordA, &c.a->record);
    names = {c.recordA.name, c.recordB.name};
    reports.push_back(c.a == a ? 1 : 2);
  });
  run(60);
  ASSERT_EQ(reports.size(), 1u);
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"left", "right"}));
  EXPECT_LT(a->linearVelocity().x, 0);  // they bounced apart
  EXPECT_GT(b->linearVelocity().x, 0);
}

TEST_F(WorldTest, SensorReportsTheContactButLetsTheBodyPass) {
  BodyDef sensor;
  sensor.type = BodyType::staticBody;
  sensor.isSensor = true;
  box(150, 100, sensor);
  BodyHandle mover = box(50, 100);
  mover->setLinearVelocity({300, 0});
  int reports = 0;
  world->addContactListener([&](const Contact&) { ++reports; });
  run(30);
  EXPECT_EQ(reports, 1);
  EXPECT_NEAR(mover->position().x, 350, 1);
  EXPECT_NEAR(mover->linearVelocity().x, 300, 0.5);
}

TEST_F(WorldTest, RemovingABodyInsideTheContactCallbackIsSafe) {
  // The middle body starts overlapping both others: two contacts begin in the first step.
  BodyHandle middle = box(100, 100);
  box(70, 100);
  box(130, 100);
  int reports = 0;
  world->addContactListener([&](const Contact& c) {
    ++reports;
    BodyHandle hit = c.a == middle ? c.a : c.b;
    ASSERT_TRUE(hit == middle);
    BodyHandle old = middle;
    world->removeBody(hit);
    EXPECT_EQ(world->bodyCount(), 2u);
    EXPECT_FALSE(old);  // every handle of it is empty at once, not dangling
    EXPECT_THROW(old->position(), std::logic_error);
    // Given back at once, as a released tile is: a new body for the same object.
    middle = world->addBody(objects[0], BodyDef{});
  });
  run(1);
  // The second contact named the removed body and was dropped with it.
  EXPECT_EQ(reports, 1);
  EXPECT_EQ(world->bodyCount(), 3u);
  run(30);  // the new body overlaps the others again and the world keeps stepping
  EXPECT_GE(reports, 2);
}

TEST_F(WorldTest, ContactListenersComeAndGo) {
  BodyHandle a = box(100, 100);
  BodyHandle b = box(200, 100);
  std::vector<std::string> heard;
  ContactListenerId first = 0;
  first = world->addContactListener([&](const Contact&) {
    heard.push_back("first");
    world->removeContactListener(first);  // from inside its own report
  });
  world->addContactListener([&](const Contact&) { heard.push_back("second"); });
  a->setLinearVelocity({300, 0});
  run(20);
  EXPECT_EQ(heard, (std::vector<std::string>{"first", "second"}));
  EXPECT_EQ(world->contactListenerCount(), 1u);
  EXPECT_FALSE(world->removeContactListener(first));
  (void)b;
}

TEST_F(WorldTest, PausedWorldDoesNotMove) {
  world->setGravity({0, 400});
  world->pause();
  EXPECT_FALSE(world->running());
  BodyHandle b = box(50, 50);
  b->setLinearVelocity({100, 0});
  run(10);
  EXPECT_EQ(b->position().x, 50);
  EXPECT_EQ(b->position().y, 50);
  world->start();
  run(10);
  EXPECT_GT(b->position().x, 50);
  EXPECT_GT(b->position().y, 50);
  world->pause();
  const Point held = b->position();
  run(10);
  EXPECT_EQ(b->position().x, held.x);
  EXPECT_EQ(b->position().y, held.y);
}

TEST_F(WorldTest, ObjectFollowsTheBody) {
  auto obj = rectAt(20, 30);
  obj->rotation = 45;
  BodyHandle b = world->addBody(obj, BodyDef{});
  EXPECT_NEAR(b->position().x, 20, 1e-4);
  EXPECT_NEAR(b->rotation(), 45, 1e-4);
  b->setLinearVelocity({90, 60});
  b->setAngularVelocity(90);
  run(30);
  EXPECT_NEAR(obj->x, 110, 0.5);
  EXPECT_NEAR(obj->y, 90, 0.5);
  EXPECT_NEAR(obj->rotation, 135, 0.5);
  EXPECT_EQ(obj->x, b->position().x);

  // Set directly: the object moves at once, and the body keeps its velocity.
  b->setTransform({200, 200}, 0);
  EXPECT_EQ(obj->x, 200);
  EXPECT_EQ(obj->rotation, 0);
  run(1);
  EXPECT_NEAR(obj->x, 203, 0.1);

  // Moved by hand, the object takes its body with it before the next step.
  obj->x = 10;
  obj->y = 10;
  b->setLinearVelocity({0, 0});
  b->setAngularVelocity(0);
  run(1);
  EXPECT_NEAR(b->position().x, 10, 1e-4);
  EXPECT_NEAR(b->position().y, 10, 1e-4);
  EXPECT_EQ(obj->x, 10);  // an unmoved body leaves the object's exact value alone
}

TEST_F(WorldTest, BodyOutlivingItsObjectKeepsStepping) {
  auto obj = rectAt(0, 0);
  BodyHandle b = world->addBody(obj, BodyDef{});
  b->setLinearVelocity({30, 0});
  obj.reset();
  run(30);
  EXPECT_NEAR(b->position().x, 30, 0.5);
}

TEST_F(WorldTest, BodyRemovedAndGivenBackStartsWhereTheObjectIsNow) {
  BodyDef def;
  def.linearDamping = 5;
  BodyHandle b = box(50, 50, def);
  BodyHandle copy = b;
  world->removeBody(b);
  EXPECT_EQ(world->bodyCount(), 0u);
  EXPECT_FALSE(copy);
  world->removeBody(copy);  // already gone: nothing happens
  objects[0]->x = 150;      // dragged while it had no body
  run(5);
  EXPECT_EQ(objects[0]->x, 150);
  b = world->addBody(objects[0], def);
  EXPECT_EQ(world->bodyCount(), 1u);
  EXPECT_NEAR(b->position().x, 150, 1e-4);
  b->applyLinearImpulse({10, 0});
  run(1);
  EXPECT_GT(objects[0]->x, 150);
}

}  // namespace
}  // namespace tr::platform
