// The rack: seven places side by side above the bottom bar, filled left to right with the
// letters of the answer. A place knows the letter and the tile in it; the tiles know their place.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>

#include "platform/display.hpp"

namespace tr::scenes {

inline constexpr int kRackPlaces = 7;

struct RackPlace {
  double x = 0, y = 0;  // its centre
  int position = 0;     // 1..7
  std::optional<char> character;
  std::optional<int> tileId;
};

class Rack {
 public:
  // Places of size P centred on the visible width, their centres on y.
  Rack(platform::Group& group, double visibleWidth, double y, double placeSize, double tileSize,
       platform::Color darkRed, platform::Color orange);

  RackPlace getPosition(int i) const { return places_.at(i - 1); }
  // Sets place i, or clears it when both are absent.
  void setPosition(int i, std::optional<char> character, std::optional<int> tileId);
  bool full() const;
  std::optional<std::string> getAnswer() const;  // absent unless full
  void start();                                  // clears every place
  std::shared_ptr<platform::Group> group() const { return group_; }

 private:
  std::array<RackPlace, kRackPlaces> places_;
  std::shared_ptr<platform::Group> group_;
};

// A copy of the lowest-numbered free place, or absent.
std::optional<RackPlace> firstFreePlace(const Rack& rack);

struct NearestPlace {
  double distance = 0;  // 0 when no place is free
  std::optional<RackPlace> place;
};
// The free place nearest to (x, y); on equal distance the lower number.
NearestPlace nearestFreePlace(double x, double y, const Rack& rack);

}  // namespace tr::scenes
