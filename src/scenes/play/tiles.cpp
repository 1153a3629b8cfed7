/*
 * Makes the letter tiles and turns touches, taps and physics contacts into places on the rack. A
 * touch lifts a tile out of the physics world, follows the finger and on release snaps it to a
 * free place, flicks it or drops it; a tap sends it to the first free place. A placed tile gives
 * up its place in the frame step, once it is found away from it. The tile, the rack and
 * placementOrder_ must agree, so place and freePlace change all three together. Freezing lets held
 * tiles go and then blocks input.
 */
#include "scenes/play/tiles.hpp"

#include <cmath>
#include <utility>

#include "platform/input.hpp"
#include "platform/runtime.hpp"
#include "scenes/play/sound_play.hpp"
#include "ui/graphic_sheets.hpp"

namespace tr::scenes {

namespace {

constexpr double kPlaceTolerance = 0.01;  // a placed tile further than this from its place is loose

}  // namespace

// Makes twenty swaps of two random letters, so the result has the same letters with the same
// counts. A draw may pick one index twice, which changes nothing. An empty string returns early,
// as there is no index to draw.
std::string mixLetters(const std::string& letters, std::mt19937& rng) {
  std::string mixed = letters;
  if (mixed.empty()) return mixed;
  const int n = static_cast<int>(mixed.size());
  for (int k = 0; k < 20; ++k) {
    const int i = drawFrom(rng, n) - 1;
    const int j = drawFrom(rng, n) - 1;
    std::swap(mixed[i], mixed[j]);
  }
  return mixed;
}

TileBoard::TileBoard(const SceneContext& ctx, platform::Scope& visit, platform::Group& view,
                     platform::Group& highlightLayer, Rack& rack, TileBoardHooks hooks)
    : ctx_(ctx),
      visit_(visit),
      view_(view),
      highlightLayer_(highlightLayer),
      rack_(rack),
      hooks_(std::move(hooks)) {
  bounce_ = std::make_unique<ThrottledSound>(visit_, "Bounce", 0.2,
                                             sharedSound(ctx_, shell::SoundId::tileBounce), 400);
  tileSound_ = std::make_unique<ThrottledSound>(visit_, "Tile", 0.5,
                                                sharedSound(ctx_, shell::SoundId::tileCollision), 400);
  visit_.onContact([this](const platform::Contact& c) { contact(c); });
}

// The tiles' callbacks hold this board, so they are taken down before it goes.
TileBoard::~TileBoard() { removeAll(); }

// Ids follow the order of the letters: "ABC" gives 1, 2 and 3. They start from 1 at each call, so
// removeAll has to come before a second call, or ids repeat and tile() finds the older tile.
void TileBoard::makeTiles(const std::string& letters) {
  const double t = ctx_.constants.PLAYING_TILE_SIZE;
  for (std::size_t i = 0; i < letters.size(); ++i) {
    auto tile = std::make_shared<Tile>();
    tile->character = letters[i];
    tile->id = static_cast<int>(i) + 1;
    tile->image = ctx_.sheets().getImage(std::string("P") + letters[i], t, t, &view_);
    tile->image->name = std::string("tile ") + letters[i];
    tile->pattr.type = platform::BodyType::dynamicBody;
    tile->pattr.density = 1;
    tile->pattr.friction = 0;
    tile->pattr.bounce = 0.3;
    tile->pattr.linearDamping = ctx_.constants.LINEAR_DAMPING;
    tile->pattr.angularDamping = ctx_.constants.ANGULAR_DAMPING;
    giveBody(*tile);
    // Weak, because the tile owns its image and the image owns these callbacks: a strong pointer
    // would make a cycle that keeps the tile alive.
    std::weak_ptr<Tile> weak = tile;
    tile->image->onTouch = [this, weak](const platform::TouchEvent& e) {
      auto t = weak.lock();
      return t ? onTileTouch(*t, e) : false;
    };
    tile->image->onTap = [this, weak](const platform::TapEvent&) {
      auto t = weak.lock();
      return t ? onTileTap(*t) : false;
    };
    tile->rtFunc = visit_.onFrame([this, weak](double) {
      if (auto t = weak.lock()) onTileFrame(*t);
    });
    tile->tilesToFront = visit_.listen("tilesToFront", [weak](const platform::AppEvent&) {
      if (auto t = weak.lock()) t->image->toFront();
    });
    tile->image->toFront();
    tiles_.push_back(std::move(tile));
  }
}

// The record carries the tile's id, by which contact finds the tile again. Used for new tiles and
// after each release, since lifting drops the body.
void TileBoard::giveBody(Tile& tile) {
  tile.body = visit_.addBody(tile.image, tile.pattr,
                             platform::BodyRecord{"Tile", std::string(1, tile.character), tile.id});
}

Tile* TileBoard::tile(int id) const {
  for (const auto& t : tiles_)
    if (t->id == id) return t.get();
  return nullptr;
}

// Tiles take positions by index, and the position of a lifted tile stays unused. Tiles beyond the
// end of the list are turned upright but not moved. A placed tile moved off its place is freed by
// its next frame step.
void TileBoard::moveTo(const Positions& positions) {
  for (std::size_t i = 0; i < tiles_.size(); ++i) {
    Tile& t = *tiles_[i];
    if (t.lifted()) continue;  // under its finger
    t.image->rotation = 0;
    if (i >= positions.size()) continue;
    t.image->x = positions[i].x;
    t.image->y = positions[i].y;
  }
}

void TileBoard::scatterTiles() {
  if (frozen_) return;
  for (const auto& t : tiles_) {
    platform::Body* b = t->body.get();
    if (!b) continue;  // lifted: it has no body
    // Draws count from 1, so each impulse component lies between -24 and 25 and the spin between
    // -149 and 150.
    const int a = drawFrom(ctx_.rng(), 50), c = drawFrom(ctx_.rng(), 50), spin = drawFrom(ctx_.rng(), 300);
    b->applyLinearImpulse({static_cast<double>(a - 25), static_cast<double>(c - 25)});
    b->applyAngularImpulse(spin - 150);
  }
}

void TileBoard::bounceTiles() {
  if (frozen_) return;
  for (const auto& t : tiles_) {
    platform::Body* b = t->body.get();
    if (!b) continue;
    const int a = drawFrom(ctx_.rng(), 100), c = drawFrom(ctx_.rng(), 100), spin = drawFrom(ctx_.rng(), 300);
    // The vertical part lies between -100 and -1: upwards, as y grows towards the bottom of the
    // screen.
    b->applyLinearImpulse({static_cast<double>(a - 50), static_cast<double>(-c)});
    b->applyAngularImpulse(spin - 150);
  }
}

// Leaves the rack's letters as they are and calls no hook; Rack::start clears the places.
void TileBoard::removeAll() {
  platform::Runtime& rt = visit_.runtime();
  for (const auto& t : tiles_) {
    visit_.removeFrame(t->rtFunc);
    visit_.ignore("tilesToFront", t->tilesToFront);
    ignoreSelected(*t);
    if (t->highlight) t->highlight->removeSelf();
    t->highlight.reset();
    if (t->body) rt.physics().removeBody(t->body);
    t->image->onTouch = nullptr;
    t->image->onTap = nullptr;
    t->image->removeSelf();
  }
  tiles_.clear();
  placementOrder_.clear();
}

void TileBoard::listenSelected(Tile& tile) {
  if (tile.selectedTileToFront) return;
  // A raw pointer, so removeAll has to end this listener before it drops the tile.
  Tile* raw = &tile;
  tile.selectedTileToFront =
      visit_.listen("selectedTileToFront", [raw](const platform::AppEvent&) { raw->image->toFront(); });
}

void TileBoard::ignoreSelected(Tile& tile) {
  if (!tile.selectedTileToFront) return;
  visit_.ignore("selectedTileToFront", tile.selectedTileToFront);
  tile.selectedTileToFront = 0;
}

// The place must be free, which the callers check. The hook comes last, so it finds the rack, the
// tile and the placement order already updated.
void TileBoard::place(Tile& tile, const RackPlace& p, bool sounded) {
  tile.image->x = p.x;
  tile.image->y = p.y;
  tile.rackPosition = p.position;
  rack_.setPosition(p.position, tile.character, tile.id);
  placementOrder_.push_back(tile.id);
  tile.image->name = std::string("tile ") + tile.character + " placed " + std::to_string(p.position);
  if (sounded) playSound(ctx_, shell::SoundId::tileCollision, 1);
  trace("place " + std::to_string(p.position) + " tile " + std::to_string(tile.id) + " " + tile.character);
  if (rack_.full()) {
    trace("rack full " + rack_.getAnswer().value_or(""));
    if (hooks_.onFull) hooks_.onFull();
  }
}

// The tile must be placed. The place is emptied before the hooks run, and onNotFull is called only
// when playReady answers true.
void TileBoard::freePlace(Tile& tile) {
  const int position = *tile.rackPosition;
  rack_.setPosition(position, std::nullopt, std::nullopt);
  tile.rackPosition.reset();
  std::erase(placementOrder_, tile.id);
  tile.image->name = std::string("tile ") + tile.character;
  trace("release " + std::to_string(position) + " tile " + std::to_string(tile.id) + " " + tile.character);
  if (hooks_.playReady && hooks_.playReady() && hooks_.onNotFull) hooks_.onNotFull();
}

// Claims the tap in every case. With a full rack the tile is stopped and turned upright but stays
// where it is.
bool TileBoard::onTileTap(Tile& tile) {
  if (frozen_ || tile.placed()) return true;
  stopForPlacing(tile);
  if (auto p = firstFreePlace(rack_)) place(tile, *p);
  return true;
}

// Without the stop, a drifting tile would leave its new place and be freed by the frame step. The
// tapped mark keeps a following release from flicking the tile and lasts until the next lift.
void TileBoard::stopForPlacing(Tile& tile) {
  tile.tapped = true;
  tile.moving = false;
  if (platform::Body* b = tile.body.get()) b->setLinearVelocity({0, 0});
  tile.image->rotation = 0;
  tile.image->toFront();
}

// Puts a letter back silently in a given place, using the first unplaced tile with that letter
// that has a body, so not one under a finger. The range is checked first because getPosition
// throws outside 1 to 7.
bool TileBoard::placeAgain(char letter, int position) {
  if (frozen_ || position < 1 || position > kRackPlaces) return false;
  const RackPlace p = rack_.getPosition(position);
  if (p.character) return false;
  for (const auto& t : tiles_) {
    if (t->character != letter || t->placed() || !t->body) continue;
    stopForPlacing(*t);
    place(*t, p, false);
    return true;
  }
  return false;
}

void TileBoard::lift(Tile& tile, const platform::TouchEvent& e) {
  const double lifted = ctx_.constants.PLAYING_TILE_LIFTED_SIZE;
  tile.tapped = false;
  tile.image->rotation = 0;
  tile.image->toFront();
  // The mark is where the tile was when the finger came down; moves are added to it. A placed tile
  // keeps its place here until it has really moved.
  tile.markX = tile.x();
  tile.markY = tile.y();
  if (tile.body) visit_.removeBody(tile.body);  // a lifted tile collides with nothing
  tile.body = {};
  tile.image->width = tile.image->height = lifted;
  if (tile.highlight) tile.highlight->removeSelf();
  tile.highlight = highlightLayer_.add<platform::RectShape>(lifted, lifted, 10);
  tile.highlight->x = tile.x();
  tile.highlight->y = tile.y();
  tile.highlight->fill = ctx_.constants.palette.DARK_RED;
  tile.highlight->alpha = 0.1;
  tile.moving = false;
  tile.fingerMoved = false;
  listenSelected(tile);
  tile.lastX = tile.x();
  tile.lastY = tile.y();
  tile.vX = tile.vY = 0.0;
  tile.touchId = e.id;
  tile.input = e.input;
}

// One finger holds a tile at a time, known by touchId. While frozen, touches are claimed and
// ignored.
bool TileBoard::onTileTouch(Tile& tile, const platform::TouchEvent& e) {
  if (frozen_) return true;
  switch (e.phase) {
    case platform::TouchPhase::began: {
      // A finger whose end never came (its id is down again) lets go of its tile first.
      for (const auto& other : tiles_)
        if (other.get() != &tile && other->lifted() && other->touchId == e.id) releaseInPlace(*other);
      if (tile.lifted()) {
        // Another finger on a held tile takes it over from where it is: no jump by the first
        // finger's offset, and the first finger's later events are not the tile's.
        if (tile.input && tile.touchId && *tile.touchId != e.id &&
            tile.input->focus(*tile.touchId) == tile.image.get())
          tile.input->setFocus(nullptr, *tile.touchId);
        tile.markX = tile.lastX = tile.x();
        tile.markY = tile.lastY = tile.y();
        tile.vX = tile.vY = 0.0;
        tile.moving = false;
        tile.touchId = e.id;
        tile.input = e.input;
      } else {
        lift(tile, e);
      }
      // The focus marks the finger as this tile's; the frame step lets the tile go once the focus
      // is elsewhere.
      if (e.input) e.input->setFocus(tile.image.get(), e.id);
      return true;
    }
    case platform::TouchPhase::moved: {
      if (!tile.markX || !tile.markY || tile.touchId != e.id) return true;
      // Adds the finger's travel to the mark, so a tile gripped off centre does not jump: mark
      // 100, touch begun at 130 and now at 150 gives 120. The velocity is the step since the last
      // event, 8 if the tile was last at 112.
      const double nx = *tile.markX + (e.x - e.xStart), ny = *tile.markY + (e.y - e.yStart);
      tile.vX = nx - tile.lastX;
      tile.vY = ny - tile.lastY;
      tile.lastX = nx;
      tile.lastY = ny;
      tile.moving = true;
      tile.fingerMoved = true;
      tile.image->x = nx;
      tile.image->y = ny;
      if (tile.highlight) {
        tile.highlight->x = nx;
        tile.highlight->y = ny;
      }
      return true;
    }
    case platform::TouchPhase::ended:
    case platform::TouchPhase::cancelled:
      // A touch that began elsewhere, or a finger that no longer holds the tile, releases nothing.
      if (tile.markX && tile.touchId == e.id) release(tile);
      // Uses the event's input because release has already cleared the tile's own. A focus that
      // has passed to another object is left alone.
      if (e.input && e.input->focus(e.id) == tile.image.get()) e.input->setFocus(nullptr, e.id);
      return true;
  }
  return true;
}

// The focus is given up first, because release clears the input and the touch id needed for it.
// The tile can still snap to a near place.
void TileBoard::releaseInPlace(Tile& tile) {
  if (!tile.lifted()) return;
  tile.moving = false;  // no flick: the finger did not let go, its touch was lost
  if (tile.input && tile.touchId && tile.input->focus(*tile.touchId) == tile.image.get())
    tile.input->setFocus(nullptr, *tile.touchId);
  release(tile);
}

void TileBoard::releaseAll() {
  for (const auto& t : tiles_) releaseInPlace(*t);
}

// Tiles are let go before the flag is set, since a frozen board ignores the touch end that would
// release them.
void TileBoard::freeze() {
  releaseAll();
  frozen_ = true;
}

// Gives the tile back its playing size and body, then picks one outcome: snap to a place, flick,
// or stay where it is.
void TileBoard::release(Tile& tile) {
  if (tile.highlight) tile.highlight->removeSelf();
  tile.highlight.reset();
  const double t = ctx_.constants.PLAYING_TILE_SIZE;
  tile.image->width = tile.image->height = t;
  giveBody(tile);
  const double rackY = ctx_.height() - ctx_.constants.RACK_CENTER_Y;
  auto finish = [&] {
    tile.moving = false;
    tile.fingerMoved = false;
    ignoreSelected(tile);
    tile.markX.reset();
    tile.markY.reset();
    tile.touchId.reset();
    tile.input = nullptr;
  };
  // Within one tile size of the rack's centre line: with the line at 900 and tiles of 80, y must
  // lie between 820 and 980. The nearest free place must also be closer than 80, otherwise the
  // tile may still be flicked.
  if (tile.y() > rackY - t && tile.y() < rackY + t) {
    const NearestPlace nearest = nearestFreePlace(tile.x(), tile.y(), rack_);
    // A full rack takes nothing: the tile is neither snapped nor flicked.
    if (!nearest.place) return finish();
    if (nearest.distance < t) {
      // Clears the hold before placing, so a hook run by place does not find the tile still held.
      finish();
      place(tile, *nearest.place);
      return;
    }
  }
  // Tests that the velocities are present, not that they differ from zero, so a purely sideways
  // flick counts. A last step of 8 and -3 gives an impulse of 16 and -6. This comes before finish,
  // which clears moving.
  if (!tile.tapped && tile.moving && tile.vX && tile.vY) {
    if (platform::Body* b = tile.body.get()) b->applyLinearImpulse({2 * *tile.vX, 2 * *tile.vY});
  }
  finish();
}

void TileBoard::onTileFrame(Tile& tile) {
  // Stillness is the finger's own: a tile held past an edge is clamped, the finger is not.
  if (tile.moving && !tile.fingerMoved && tile.vX && tile.vY) {
    *tile.vX *= 0.9;
    *tile.vY *= 0.9;
    if (std::abs(*tile.vX) < 0.01 && std::abs(*tile.vY) < 0.01) tile.moving = false;
  }
  // Reset each frame, so it tells whether a move arrived since the last one.
  tile.fingerMoved = false;
  // A lifted tile whose finger has gone (its id began a touch elsewhere) is let go where it is.
  if (tile.lifted() && tile.input && tile.touchId && tile.input->focus(*tile.touchId) != tile.image.get())
    releaseInPlace(tile);
  tile.image->x = std::clamp(tile.image->x, 0.0, ctx_.width());
  tile.image->y = std::clamp(tile.image->y, 0.0, ctx_.height());
  // Dragging, scattering and sendBackLastPlaced all free a place through this check. While frozen
  // it is skipped, so the answer on the rack stays even if a tile shifts.
  if (tile.placed() && !frozen_) {
    const RackPlace p = rack_.getPosition(*tile.rackPosition);
    if (std::abs(tile.x() - p.x) > kPlaceTolerance || std::abs(tile.y() - p.y) > kPlaceTolerance)
      freePlace(tile);
  }
}

// Offers the contact to both sides, as either record may be a tile; tile() returns null for an
// unknown id.
void TileBoard::contact(const platform::Contact& c) {
  auto byRecord = [this](const platform::BodyRecord& r) -> Tile* {
    return r.objectType == "Tile" ? tile(r.id) : nullptr;
  };
  Tile* a = byRecord(c.recordA);
  Tile* b = byRecord(c.recordB);
  if (a) onTileCollision(*a, c.recordB);
  if (b) onTileCollision(*b, c.recordA);
}

void TileBoard::onTileCollision(Tile& tile, const platform::BodyRecord& other) {
  if (other.objectType == "Border") {
    bounce_->play();
    ctx_.dbug.wwprint("tile " + std::to_string(tile.id) + " " + tile.character + " hit border " + other.name,
                      shell::Channel::coll);
  } else if (other.objectType == "Tile" && tile.id < other.id) {
    tileSound_->play();  // both tiles hear the contact: the lower id sounds it
  }
}

// Acts as a tap on the first unplaced tile with this letter that has a body. True means such a
// tile was found, even if the rack was full.
bool TileBoard::tapLetter(char letter) {
  if (frozen_) return false;
  for (const auto& t : tiles_)
    if (t->character == letter && !t->placed() && t->body) return onTileTap(*t);
  return false;
}

bool TileBoard::sendBackLastPlaced() {
  if (frozen_ || placementOrder_.empty()) return false;
  Tile* t = tile(placementOrder_.back());
  if (!t || !t->placed()) return false;
  // Lifted clear of the rack band; the next frame frees its place.
  t->image->y = ctx_.height() - ctx_.constants.RACK_CENTER_Y - 2 * ctx_.constants.PLAYING_TILE_SIZE;
  return true;
}

}  // namespace tr::scenes
