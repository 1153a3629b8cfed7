// The seven letter tiles: physics bodies that drift, spin and bounce, dragged and flicked or tapped
// into the rack. A tile dropped in the rack band within a tile's width of a free place snaps into
// it; a tile moved off its place, by any cause, frees the place within a frame.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "platform/input.hpp"
#include "platform/physics.hpp"
#include "platform/scope.hpp"
#include "scenes/play/arrangement.hpp"
#include "scenes/play/rack.hpp"
#include "scenes/play/throttled_sound.hpp"
#include "scenes/screens/scene_context.hpp"

namespace tr::scenes {

// A tile's record (`stash`).
struct Tile {
  char character = 0;
  std::string objectType = "Tile";
  int id = 0;  // 1..7 in the order of the mixed letters
  platform::BodyDef pattr;
  std::shared_ptr<platform::Image> image;
  platform::BodyHandle body;
  platform::ListenerId rtFunc = 0;
  platform::ListenerId tilesToFront = 0, selectedTileToFront = 0;
  std::optional<int> rackPosition;  // set while it sits in a place (`rack` and `rackPosition`)
  bool tapped = false, moving = false;
  std::optional<double> markX, markY;
  double lastX = 0, lastY = 0;
  std::optional<double> vX, vY;
  bool fingerMoved = false;                    // a drag event came since the last frame
  std::optional<int> touchId;                  // the finger holding it, while lifted
  platform::InputDispatcher* input = nullptr;  // the dispatcher of that finger's touch
  std::shared_ptr<platform::RectShape> highlight;
  bool lifted() const { return markX.has_value(); }
  bool placed() const { return rackPosition.has_value(); }
  double x() const { return image->x; }
  double y() const { return image->y; }
};

// `mixLetters`: 20 swaps of two positions drawn independently (they may be equal).
std::string mixLetters(const std::string& letters, std::mt19937& rng);

struct TileBoardHooks {
  std::function<void()> onFull;     // a placement filled the seventh place
  std::function<void()> onNotFull;  // a tile left a full rack
  std::function<bool()> playReady;
  std::function<void(const std::string&)> trace;  // one line per placement, release and answer
};

class TileBoard {
 public:
  // Tiles live in `view`; the lift highlight goes to `highlightLayer`, above the whole scene.
  TileBoard(const SceneContext& ctx, platform::Scope& visit, platform::Group& view,
            platform::Group& highlightLayer, Rack& rack, TileBoardHooks hooks);
  ~TileBoard();
  TileBoard(const TileBoard&) = delete;
  TileBoard& operator=(const TileBoard&) = delete;

  // `makeTiles` with the board's handlers: one tile per letter, at the group's origin.
  void makeTiles(const std::string& letters);
  // Moves the tiles to the positions directly (rotation 0, velocity kept); tiles beyond the list
  // stay, and so does a tile a finger holds.
  void moveTo(const Positions& positions);
  void scatterTiles();
  void bounceTiles();
  // The hide step: per-frame functions and listeners gone, tiles (and a highlight) off the screen.
  void removeAll();
  // Every lifted tile released where it is, without a flick (a suspend ends every touch).
  void releaseAll();
  // After a right answer: every touch ends where it is and the tiles take no more touches or
  // taps; a tile the physics still moves keeps its place in the rack.
  void freeze();
  bool frozen() const { return frozen_; }

  // The desktop keys: a tap on the first loose tile with the letter; the most recently placed tile
  // sent back out of the rack (it lands above the rack, loose).
  bool tapLetter(char letter);
  bool sendBackLastPlaced();
  // A loose tile with the letter straight into that free place, without a sound: the rack as it
  // was before the screen was laid out again. False when there is none or the place is taken.
  bool placeAgain(char letter, int position);

  const std::vector<std::shared_ptr<Tile>>& tiles() const { return tiles_; }
  Tile* tile(int id) const;
  ThrottledSound& bounceSound() { return *bounce_; }
  ThrottledSound& tileSound() { return *tileSound_; }

  // The handlers, public for the tests that drive them the way the engine does.
  bool onTileTouch(Tile& tile, const platform::TouchEvent& event);
  bool onTileTap(Tile& tile);
  void onTileFrame(Tile& tile);
  void onTileCollision(Tile& tile, const platform::BodyRecord& other);

 private:
  void place(Tile& tile, const RackPlace& place, bool sounded = true);
  void stopForPlacing(Tile& tile);
  void release(Tile& tile);
  void releaseInPlace(Tile& tile);
  void lift(Tile& tile, const platform::TouchEvent& event);
  void freePlace(Tile& tile);
  void giveBody(Tile& tile);
  void listenSelected(Tile& tile);
  void ignoreSelected(Tile& tile);
  void contact(const platform::Contact& c);
  void trace(const std::string& line) const {
    if (hooks_.trace) hooks_.trace(line);
  }

  SceneContext ctx_;
  platform::Scope& visit_;
  platform::Group& view_;
  platform::Group& highlightLayer_;
  Rack& rack_;
  TileBoardHooks hooks_;
  std::vector<std::shared_ptr<Tile>> tiles_;
  std::vector<int> placementOrder_;  // tile ids, oldest placement first
  std::unique_ptr<ThrottledSound> bounce_, tileSound_;
  bool frozen_ = false;
};

}  // namespace tr::scenes
