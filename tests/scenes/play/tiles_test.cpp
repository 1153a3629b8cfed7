// The tiles and the rack over the real Box2D world, the real input dispatcher and the virtual
// clock: taps, drags, snaps, flicks, a tile knocked out of a full rack, the collision sounds.
#include "scenes/play/tiles.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "game_world.hpp"
#include "scenes/screens/scene_context.hpp"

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
    ctx = std::make_unique<SceneContext>(world.ctx());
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
  void touch(platform::TouchPhase phase, double x, double y, int id = 0) {
    world.rt().touch({phase, x, y, id});
  }
  void drag(Tile& t, double toX, double toY, int steps = 4) {
    const double x0 = t.x(), y0 = t.y();
    touch(platform::TouchPhase::began, x0, y0);
    for (int i = 1; i <= steps; ++i) {
      touch(platform::TouchPhase::moved, x0 + (toX - x0) * i / steps, y0 + (toY - y0) * i / steps);
      frames(1);
    }
  }
  // Whether every tile is drawn and counted alike: a tile holds a place exactly when that place
  // holds it and it sits on the place's centre.
  void expectRackConsistent(const std::string& what) {
    for (const auto& t : board->tiles()) {
      if (t->placed()) {
        const RackPlace p = rack->getPosition(*t->rackPosition);
        EXPECT_EQ(p.tileId, t->id) << what;
        EXPECT_NEAR(t->x(), p.x, 0.01) << what << " tile " << t->id;
        EXPECT_NEAR(t->y(), p.y, 0.01) << what << " tile " << t->id;
      }
    }
    for (int i = 1; i <= 7; ++i) {
      const RackPlace p = rack->getPosition(i);
      if (!p.tileId) continue;
      ASSERT_TRUE(board->tile(*p.tileId)) << what;
      EXPECT_EQ(board->tile(*p.tileId)->rackPosition, i) << what;
    }
  }
  bool liftedLook(const Tile& t) const {
    return !t.body && t.highlight && t.image->width == ctx->constants.PLAYING_TILE_LIFTED_SIZE;
  }
  bool restingLook(const Tile& t) const { return t.body && !t.highlight && t.image->width == T(); }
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

TEST_F(TileBoardTest, ATileHeldStillBeyondAnEdgeIsNotFlungBackOnRelease) {
  // Six tiles in the rack; the seventh is dragged past an edge, held there, then let go.
  for (int id = 1; id <= 6; ++id) board->onTileTap(tile(id));
  const double W = ctx->width(), H = ctx->height();
  const RackPlace free7 = rack->getPosition(7);
  struct Case {
    const char* what;
    double fingerX, fingerY;
  };
  const Case cases[] = {
      {"below the bottom edge, under the rack", free7.x - 2 * T(), H + 220},
      {"past the right edge", W + 200, 200},
      {"past the left edge", -200, 150},
      {"above the top edge", 150, -200},
  };
  for (const Case& c : cases) {
    Tile& t = tile(7);
    t.image->x = 150;
    t.image->y = 200;
    frames(2);
    drag(t, c.fingerX, c.fingerY, 5);
    frames(120);  // the finger rests out there; the drag estimate decays
    EXPECT_FALSE(t.moving) << c.what;
    const double heldX = t.x(), heldY = t.y();
    touch(platform::TouchPhase::ended, c.fingerX, c.fingerY);
    frames(60);
    EXPECT_NEAR(t.x(), heldX, T()) << c.what;  // it stays by the edge it was held at
    EXPECT_NEAR(t.y(), heldY, T()) << c.what;
    for (int id = 1; id <= 6; ++id) EXPECT_TRUE(tile(id).placed()) << c.what << " tile " << id;
    expectRackConsistent(c.what);
  }
}

TEST_F(TileBoardTest, ATileFlungIntoTheRackFreesEveryTileItKnocksLoose) {
  for (int id = 1; id <= 6; ++id) board->onTileTap(tile(id));
  Tile& t = tile(7);
  t.image->x = rack->getPosition(3).x;
  t.image->y = 100;
  frames(1);
  t.body->setLinearVelocity({0, 3000});  // straight down through the rack
  for (int i = 0; i < 60; ++i) {
    frames(1);
    expectRackConsistent("frame " + std::to_string(i));
  }
}

TEST_F(TileBoardTest, TwoFingersDragTwoTilesAtOnce) {
  Tile& a = tile(1);
  Tile& b = tile(6);
  const double ax = a.x(), ay = a.y(), bx = b.x(), by = b.y();
  touch(platform::TouchPhase::began, ax, ay, 1);
  touch(platform::TouchPhase::began, bx, by, 2);
  EXPECT_TRUE(liftedLook(a));
  EXPECT_TRUE(liftedLook(b));
  for (int i = 1; i <= 4; ++i) {
    touch(platform::TouchPhase::moved, ax + 10 * i, ay + 20 * i, 1);
    touch(platform::TouchPhase::moved, bx - 5 * i, by + 30 * i, 2);
    frames(1);
  }
  EXPECT_DOUBLE_EQ(a.x(), ax + 40);
  EXPECT_DOUBLE_EQ(a.y(), ay + 80);
  EXPECT_DOUBLE_EQ(b.x(), bx - 20);
  EXPECT_DOUBLE_EQ(b.y(), by + 120);
  touch(platform::TouchPhase::ended, ax + 40, ay + 80, 1);
  EXPECT_TRUE(restingLook(a));
  EXPECT_TRUE(liftedLook(b));  // the other finger still holds its tile
  touch(platform::TouchPhase::ended, bx - 20, by + 120, 2);
  EXPECT_TRUE(restingLook(b));
}

TEST_F(TileBoardTest, ATouchWhoseEndNeverCameLetsGoOfItsTile) {
  struct Case {
    const char* what;
    double x, y;  // where the same id touches down again
  };
  const Case cases[] = {
      {"on empty ground", 135, 330}, {"on another tile", 0, 0},  // filled in below: tile 4
  };
  for (const Case& c : cases) {
    Tile& held = tile(2);
    held.image->x = 60;
    held.image->y = 120;
    frames(2);
    touch(platform::TouchPhase::began, held.x(), held.y(), 3);
    touch(platform::TouchPhase::moved, held.x() + 15, held.y() + 15, 3);
    ASSERT_TRUE(liftedLook(held)) << c.what;
    const double x = held.x(), y = held.y();
    const bool onTile = c.x == 0;
    const double nx = onTile ? tile(4).x() : c.x, ny = onTile ? tile(4).y() : c.y;
    touch(platform::TouchPhase::began, nx, ny, 3);  // no end came for the first
    frames(1);
    EXPECT_TRUE(restingLook(held)) << c.what;
    EXPECT_NEAR(held.x(), x, 0.5) << c.what;  // let go where it was, not flicked
    EXPECT_NEAR(held.y(), y, 0.5) << c.what;
    EXPECT_FALSE(held.moving) << c.what;
    if (onTile) {
      EXPECT_TRUE(liftedLook(tile(4))) << c.what;
    }
    touch(platform::TouchPhase::ended, nx, ny, 3);
    frames(1);
  }
}

TEST_F(TileBoardTest, ASecondFingerOnAHeldTileTakesItOverWithoutAJump) {
  Tile& t = tile(3);
  const double x0 = t.x(), y0 = t.y();
  touch(platform::TouchPhase::began, x0 + 8, y0 + 8, 1);  // off-centre
  touch(platform::TouchPhase::moved, x0 + 38, y0 + 8, 1);
  ASSERT_DOUBLE_EQ(t.x(), x0 + 30);
  touch(platform::TouchPhase::began, x0 + 20, y0 - 5, 2);  // the second finger, on the same tile
  EXPECT_DOUBLE_EQ(t.x(), x0 + 30);
  touch(platform::TouchPhase::moved, x0 + 30, y0 - 5, 2);
  EXPECT_DOUBLE_EQ(t.x(), x0 + 40);  // by the second finger's own movement
  EXPECT_DOUBLE_EQ(t.y(), y0);
  touch(platform::TouchPhase::moved, x0 + 138, y0 + 108, 1);  // the first finger no longer moves it
  EXPECT_DOUBLE_EQ(t.x(), x0 + 40);
  touch(platform::TouchPhase::ended, x0 + 138, y0 + 108, 1);
  EXPECT_TRUE(liftedLook(t));
  touch(platform::TouchPhase::ended, x0 + 30, y0 - 5, 2);
  EXPECT_TRUE(restingLook(t));
}

TEST_F(TileBoardTest, ARecallDuringADragLeavesTheHeldTileUnderItsFinger) {
  Tile& held = tile(5);
  const double x0 = held.x(), y0 = held.y();
  touch(platform::TouchPhase::began, x0, y0, 1);
  touch(platform::TouchPhase::moved, x0 + 20, y0 + 20, 1);
  Positions ring;
  for (int i = 0; i < 7; ++i) ring.push_back({40.0 + 30 * i, 100});
  board->moveTo(ring);
  EXPECT_DOUBLE_EQ(tile(1).x(), 40);    // the others are recalled
  EXPECT_DOUBLE_EQ(held.x(), x0 + 20);  // the held one stays with its finger
  touch(platform::TouchPhase::moved, x0 + 30, y0 + 20, 1);
  EXPECT_DOUBLE_EQ(held.x(), x0 + 30);
  EXPECT_DOUBLE_EQ(held.highlight->x, held.x());
  touch(platform::TouchPhase::ended, x0 + 30, y0 + 20, 1);
  EXPECT_TRUE(restingLook(held));
}

TEST_F(TileBoardTest, AFrozenBoardTakesNoTouchesAndKeepsItsPlaces) {
  for (int id = 1; id <= 7; ++id) board->onTileTap(tile(id));
  ASSERT_TRUE(rack->full());
  const RackPlace p = rack->getPosition(2);
  touch(platform::TouchPhase::began, p.x, p.y, 1);  // a finger on a placed tile when the answer goes
  board->freeze();
  EXPECT_TRUE(restingLook(*board->tile(*p.tileId)));
  touch(platform::TouchPhase::moved, p.x, p.y - 100, 1);
  touch(platform::TouchPhase::ended, p.x, p.y - 100, 1);
  const RackPlace q = rack->getPosition(4);
  touch(platform::TouchPhase::began, q.x, q.y, 2);
  touch(platform::TouchPhase::moved, q.x, q.y - 100, 2);
  touch(platform::TouchPhase::ended, q.x, q.y - 100, 2);
  board->scatterTiles();
  board->bounceTiles();
  frames(30);
  EXPECT_TRUE(rack->full());
  EXPECT_EQ(notFulls, 0);
  EXPECT_FALSE(board->sendBackLastPlaced());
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
