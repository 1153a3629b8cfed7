// The tiles and the rack over the real Box2D world, the real input dispatcher and the virtual
// clock: taps, drags, snaps, flicks, a tile knocked out of a full rack, the collision sounds.
#include "scenes/play/tiles.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "game_world.hpp"
#include "scenes/screens/scene_context.hpp"
#include "shell/stdreq.hpp"

namespace tr::scenes {
namespace {

using testing::GameWorld;

struct Played {
  std::string sound;
  double volume;
};

class TileBoardTest : public ::testing::Test {
 protected:
  TileBoardTest() {
    world.server().script({testing::Reply{testing::envelope(testing::puzzleJson())}});
    world.launch();
    world.runUntil(1500);  // the puzzle is in; the stand-in game scene is up
    platform::Runtime& rt = world.rt();
    ctx = std::make_unique<SceneContext>(sceneContext(rt));
    const auto& c = ctx->constants;
    view = rt.stage().add<platform::Group>();
    scope = std::make_unique<platform::Scope>(rt);
    rack = std::make_unique<Rack>(*view, rt.area().actualWidth(), rt.area().actualHeight() - c.RACK_CENTER_Y,
                                  c.RACK_PLACE_SIZE, c.PLAYING_TILE_SIZE, c.COLORS.at("DARK_RED"),
                                  c.COLORS.at("ORANGE"));
    TileBoardHooks hooks;
    hooks.onFull = [this] {
      ++fulls;
      ready = true;
    };
    hooks.onNotFull = [this] {
      ++notFulls;
      ready = false;
    };
    hooks.playReady = [this] { return ready; };
    hooks.trace = [this](const std::string& line) { traced.push_back(line); };
    board = std::make_unique<TileBoard>(*ctx, *scope, *view, *view, *rack, hooks);
    board->makeTiles("ABCDEFG");
    // Loose in a row across the middle of the screen, well away from the rack band.
    Positions row;
    for (int i = 0; i < 7; ++i) row.push_back({20.0 + 38 * i, 200});
    board->moveTo(row);
    rt.physics().setGravity({0, 0});
    rt.physics().start();
    rt.audio().onPlay = [this](const platform::Sound& s, double volume) {
      const std::string& p = s.path();
      played.push_back({p.substr(p.find_last_of('/') + 1), volume});
    };
  }
  ~TileBoardTest() override {
    board.reset();
    scope.reset();
  }

  Tile& tile(int id) { return *board->tile(id); }
  double T() const { return ctx->constants.PLAYING_TILE_SIZE; }
  void frames(int n) { world.rt().advance(n * platform::Runtime::kFrameMs); }
  void touch(platform::TouchPhase phase, double x, double y) { world.rt().touch({phase, x, y, 0}); }
  void drag(Tile& t, double toX, double toY, int steps = 4) {
    const double x0 = t.x(), y0 = t.y();
    touch(platform::TouchPhase::began, x0, y0);
    for (int i = 1; i <= steps; ++i) {
      touch(platform::TouchPhase::moved, x0 + (toX - x0) * i / steps, y0 + (toY - y0) * i / steps);
      frames(1);
    }
  }
  int count(const std::string& sound) const {
    int n = 0;
    for (const auto& p : played) n += p.sound.rfind(sound, 0) == 0;
    return n;
  }

  GameWorld world;
  std::unique_ptr<SceneContext> ctx;
  std::shared_ptr<platform::Group> view;
  std::unique_ptr<platform::Scope> scope;
  std::unique_ptr<Rack> rack;
  std::unique_ptr<TileBoard> board;
  int fulls = 0, notFulls = 0;
  bool ready = false;
  std::vector<std::string> traced;
  std::vector<Played> played;
};

TEST_F(TileBoardTest, SevenTapsFillThePlacesInTheOrderOfTheTaps) {
  const int order[] = {4, 1, 7, 2, 6, 3, 5};
  std::string expected;
  for (int id : order) {
    EXPECT_FALSE(rack->getAnswer());
    touch(platform::TouchPhase::began, tile(id).x(), tile(id).y());
    touch(platform::TouchPhase::ended, tile(id).x(), tile(id).y());
    expected += tile(id).character;
    frames(1);
  }
  EXPECT_EQ(rack->getAnswer(), expected);
  EXPECT_EQ(fulls, 1);
  for (int i = 0; i < 7; ++i) {
    EXPECT_EQ(tile(order[i]).rackPosition, i + 1);
    EXPECT_EQ(rack->getPosition(i + 1).tileId, order[i]);
  }
  EXPECT_EQ(count("tileCollision"), 7);  // one placement sound each, at full volume
  frames(10);
  EXPECT_TRUE(rack->full());  // placed tiles stay put
}

TEST_F(TileBoardTest, ReleaseSnapsOnlyInsideTheBandAndWithinATileOfAFreePlace) {
  const double rackY = ctx->height() - ctx->constants.RACK_CENTER_Y;
  const RackPlace third = rack->getPosition(3);
  struct Case {
    const char* what;
    double x, y;
    std::optional<int> placedAt;
  };
  const Case cases[] = {
      {"on the place", third.x, third.y, 3},
      {"just under a tile away", third.x + T() - 0.5, rackY, 3},  // snaps to whichever is nearest
      {"just outside the band", third.x, rackY - T() - 0.5, std::nullopt},
      {"at the band's edge", third.x, rackY + T(), std::nullopt},
  };
  for (const Case& c : cases) {
    Tile& t = tile(1);
    drag(t, c.x, c.y);
    const NearestPlace expected = nearestFreePlace(c.x, c.y, *rack);
    touch(platform::TouchPhase::ended, c.x, c.y);
    if (c.placedAt) {
      ASSERT_TRUE(t.placed()) << c.what;
      EXPECT_EQ(*t.rackPosition, expected.place->position) << c.what;
      EXPECT_EQ(t.x(), expected.place->x) << c.what;
    } else {
      EXPECT_FALSE(t.placed()) << c.what;
    }
    // Back out for the next case.
    t.image->x = 100;
    t.image->y = 150;
    frames(2);
    EXPECT_FALSE(t.placed());
  }
}

TEST_F(TileBoardTest, NoFreePlaceWithinATileMeansNoSnap) {
  // Six places filled; the seventh is free but far from where the tile is dropped.
  for (int id = 1; id <= 6; ++id) board->onTileTap(tile(id));
  const RackPlace first = rack->getPosition(1);
  drag(tile(7), first.x, first.y);
  touch(platform::TouchPhase::ended, first.x, first.y);
  EXPECT_FALSE(tile(7).placed());
  EXPECT_EQ(fulls, 0);
}

TEST_F(TileBoardTest, ADragStillMovingAtReleaseIsFlicked) {
  Tile& t = tile(2);
  drag(t, t.x() + 40, t.y() - 60, 4);
  touch(platform::TouchPhase::ended, t.x(), t.y());
  const double x = t.x(), y = t.y();
  frames(3);
  EXPECT_GT(t.x(), x);  // on in the direction of the last movement
  EXPECT_LT(t.y(), y);
  ASSERT_TRUE(t.body);

  // A drag that stopped before release: no flick.
  Tile& still = tile(5);
  drag(still, still.x(), still.y() + 60, 2);
  frames(90);  // the finger rests; the velocity estimate decays
  EXPECT_FALSE(still.moving);
  touch(platform::TouchPhase::ended, still.x(), still.y());
  const double sx = still.x(), sy = still.y();
  frames(5);
  EXPECT_NEAR(still.x(), sx, 0.5);
  EXPECT_NEAR(still.y(), sy, 0.5);
}

TEST_F(TileBoardTest, ALiftedTileIsBigHighlightedBodilessAndHeldOnScreen) {
  Tile& t = tile(3);
  touch(platform::TouchPhase::began, t.x() + 5, t.y() + 5);  // grabbed off-centre
  EXPECT_FALSE(t.body);
  EXPECT_EQ(t.image->width, ctx->constants.PLAYING_TILE_LIFTED_SIZE);
  ASSERT_TRUE(t.highlight);
  const double x0 = t.x();
  touch(platform::TouchPhase::moved, t.x() + 5 + 20, t.y() + 5);
  EXPECT_EQ(t.x(), x0 + 20);  // the grab point stays under the finger
  EXPECT_EQ(t.highlight->x, t.x());
  touch(platform::TouchPhase::moved, -200, -300);
  frames(1);
  EXPECT_EQ(t.x(), 0);
  EXPECT_EQ(t.y(), 0);
  touch(platform::TouchPhase::ended, -200, -300);
  EXPECT_TRUE(t.body);
  EXPECT_FALSE(t.highlight);
  EXPECT_EQ(t.image->width, T());
}

TEST_F(TileBoardTest, ATileKnockedOutOfAFullRackFreesItsPlaceWithinAFrame) {
  for (int id = 1; id <= 7; ++id) board->onTileTap(tile(id));
  ASSERT_EQ(fulls, 1);
  ASSERT_TRUE(ready);
  tile(4).image->x += 0.02;  // nudged by anything
  frames(1);
  EXPECT_FALSE(tile(4).placed());
  EXPECT_FALSE(rack->getPosition(4).character);
  EXPECT_EQ(notFulls, 1);
  EXPECT_FALSE(rack->getAnswer());

  // A bounce throws every tile off: the rack empties.
  board->bounceTiles();
  frames(5);
  for (int id = 1; id <= 7; ++id) EXPECT_FALSE(tile(id).placed()) << id;
}

TEST_F(TileBoardTest, TouchingAPlacedTileWithoutMovingItLeavesItInItsPlace) {
  board->onTileTap(tile(6));
  const RackPlace p = rack->getPosition(1);
  touch(platform::TouchPhase::began, p.x, p.y);
  frames(2);
  touch(platform::TouchPhase::ended, p.x, p.y);
  frames(2);
  EXPECT_EQ(tile(6).rackPosition, 1);
}

TEST_F(TileBoardTest, ATileContactSoundsOnceAndTheThrottleQuietensRepeats) {
  // Two tiles sent into each other.
  Tile& a = tile(1);
  Tile& b = tile(2);
  a.image->x = 100;
  b.image->x = 100 + T() + 20;
  a.image->y = b.image->y = 300;
  frames(1);
  a.body->setLinearVelocity({300, 0});
  b.body->setLinearVelocity({-300, 0});
  played.clear();
  frames(6);
  ASSERT_EQ(count("tileCollision"), 1);
  EXPECT_DOUBLE_EQ(played[0].volume, 0.5);

  ThrottledSound& s = board->tileSound();
  s.play();
  EXPECT_DOUBLE_EQ(played.back().volume, 0.35);  // 0.5 x 0.5 + 0.1
  world.rt().advance(400);
  EXPECT_NEAR(s.volume(), 0.35 * 0.5 + 0.1, 1e-9);  // one recovery step of 0.1 every 400 ms
  world.rt().advance(1200);
  EXPECT_DOUBLE_EQ(s.volume(), 0.5);  // and no further than where it started
  ThrottledSound& bounce = board->bounceSound();
  bounce.play();
  bounce.play();
  EXPECT_DOUBLE_EQ(played.back().volume, 0.2);  // restored at once each time
}

TEST(MixLetters, KeepsTheLetters) {
  std::mt19937 rng(5);
  for (int i = 0; i < 50; ++i) {
    std::string mixed = mixLetters("GLNARES", rng);
    std::sort(mixed.begin(), mixed.end());
    EXPECT_EQ(mixed, "AEGLNRS");
  }
  EXPECT_EQ(mixLetters("", rng), "");
}

}  // namespace
}  // namespace tr::scenes
