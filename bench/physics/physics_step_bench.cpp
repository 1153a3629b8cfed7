// One physics step of the game screen: seven tiles and the four borders at 30 frames a second.
#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

#include "platform/display.hpp"
#include "platform/physics.hpp"

namespace {

using namespace tr::platform;

constexpr double kWidth = 270, kHeight = 480, kTile = 36, kBorder = 10;

struct Screen {
  std::unique_ptr<PhysicsWorld> world = makePhysicsWorld();
  std::vector<std::shared_ptr<RectShape>> objects;
  std::vector<BodyHandle> tiles;
  std::mt19937 random{7};

  Screen() {
    world->setGravity({0, 0});
    const struct {
      double x, y, w, h;
    } borders[] = {{kWidth / 2, -kBorder / 2, kWidth, kBorder},
                   {kWidth / 2, kHeight + kBorder / 2, kWidth, kBorder},
                   {-kBorder / 2, kHeight / 2, kBorder, kHeight},
                   {kWidth + kBorder / 2, kHeight / 2, kBorder, kHeight}};
    for (const auto& b : borders) {
      BodyDef def;
      def.type = BodyType::staticBody;
      def.density = 100;
      def.friction = 0;
      def.bounce = 0.3;
      world->addBody(add(b.x, b.y, b.w, b.h), def);
    }
    for (int i = 0; i < 7; ++i) {
      BodyDef def;
      def.friction = 0;
      def.bounce = 0.3;
      def.linearDamping = 5;
      def.angularDamping = 3;
      tiles.push_back(world->addBody(add(60 + (i % 4) * 50, 150 + (i / 4) * 60, kTile, kTile), def));
    }
    world->start();
  }

  DisplayHandle add(double x, double y, double w, double h) {
    auto r = std::make_shared<RectShape>(w, h);
    r->x = x;
    r->y = y;
    objects.push_back(r);
    return r;
  }

  // The shuffle button's kick: every tile moving and turning, so they hit each other and the walls.
  void scatter() {
    std::uniform_int_distribution<int> d50(1, 50), d300(1, 300);
    for (const BodyHandle& t : tiles) {
      t->applyLinearImpulse({d50(random) - 25.0, d50(random) - 25.0});
      t->applyAngularImpulse(d300(random) - 150.0);
    }
  }
};

// Tiles in motion: kicked again every second, the busy case.
void BM_StepMovingTiles(benchmark::State& state) {
  Screen s;
  int frame = 0;
  for (auto _ : state) {
    if (frame++ % 30 == 0) s.scatter();
    s.world->step(1.0 / 30);
  }
}
BENCHMARK(BM_StepMovingTiles)->Unit(benchmark::kMicrosecond);

// Tiles come to rest and Box2D lets them sleep: the idle case.
void BM_StepTilesAtRest(benchmark::State& state) {
  Screen s;
  for (int i = 0; i < 300; ++i) s.world->step(1.0 / 30);
  for (auto _ : state) s.world->step(1.0 / 30);
}
BENCHMARK(BM_StepTilesAtRest)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
