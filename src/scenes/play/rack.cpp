/*
 * Lays out a row of seven places and records which letter and tile each one holds. Places are
 * numbered from 1 outside and stored from 0 inside. A place counts as free when it has no
 * character; its tile id is not consulted.
 */
#include "scenes/play/rack.hpp"

#include <cmath>

namespace tr::scenes {

Rack::Rack(platform::Group& parent, double visibleWidth, double y, double placeSize, double tileSize,
           platform::Color darkRed, platform::Color orange)
    : group_(parent.add<platform::Group>()) {
  group_->name = "rack";
  for (int i = 0; i < kRackPlaces; ++i) {
    RackPlace& p = places_[i];
    p.position = i + 1;
    // Centres the row: with a visible width of 1000 and places of 100 the margin is 150, so the
    // centres run from 200 to 800.
    p.x = placeSize / 2 + (visibleWidth - kRackPlaces * placeSize) / 2 + i * placeSize;
    p.y = y;
    auto outer = group_->add<platform::RectShape>(placeSize, placeSize, 6);
    outer->x = p.x;
    outer->y = p.y;
    outer->fill = darkRed;
    auto inner = group_->add<platform::RectShape>(tileSize - 2, tileSize - 2, 6);
    inner->x = p.x;
    inner->y = p.y;
    inner->fill = orange;
  }
}

// Overwrites what the place held, so callers check that it is free. A number outside 1 to 7 throws
// std::out_of_range.
void Rack::setPosition(int i, std::optional<char> character, std::optional<int> tileId) {
  RackPlace& p = places_.at(i - 1);
  p.character = character;
  p.tileId = tileId;
}

bool Rack::full() const {
  for (const auto& p : places_)
    if (!p.character) return false;
  return true;
}

std::optional<std::string> Rack::getAnswer() const {
  if (!full()) return std::nullopt;
  std::string word;
  for (const auto& p : places_) word += *p.character;
  return word;
}

void Rack::start() {
  for (auto& p : places_) {
    p.character.reset();
    p.tileId.reset();
  }
}

std::optional<RackPlace> firstFreePlace(const Rack& rack) {
  for (int i = 1; i <= kRackPlaces; ++i)
    if (!rack.getPosition(i).character) return rack.getPosition(i);
  return std::nullopt;
}

NearestPlace nearestFreePlace(double x, double y, const Rack& rack) {
  NearestPlace best;
  for (int i = 1; i <= kRackPlaces; ++i) {
    const RackPlace p = rack.getPosition(i);
    if (p.character) continue;
    const double d = std::hypot(p.x - x, p.y - y);
    // The first free place is taken whatever its distance, because the initial distance of 0 would
    // beat every real one.
    if (!best.place || d < best.distance) best = {d, p};
  }
  return best;
}

}  // namespace tr::scenes
