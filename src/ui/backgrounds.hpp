// The two backgrounds: the letter-tile wall behind every full screen, and the squared paper of
// the popup card. Each returns a new group (not yet in any view) with its origin at the top-left.
#pragma once

#include <memory>
#include <random>

#include "platform/display.hpp"

namespace tr::ui {

class GraphicSheets;

struct TileGrid {
  int rows = 0, columns = 0;
  double x0 = 0, y0 = 0;  // top-left of the first tile: the grid is centred on the area
};
TileGrid backgroundGrid(double width, double height, double tileSize);

// A width x height fill with a tile of a random letter on every grid cell.
std::shared_ptr<platform::Group> makeBackground(GraphicSheets& gsi, double width, double height,
                                                double tileSize, platform::Color fill, std::mt19937& rng);

// Positions from 0 to `length` at length / 2 + k x spacing, ascending.
std::vector<double> popupGridLines(double length, double spacing);

std::shared_ptr<platform::Group> makePopupBackground(double width, double height, double spacing,
                                                     platform::Color fill, platform::Color lineColour);

}  // namespace tr::ui
