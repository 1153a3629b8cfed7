/*
 * Builds the full-screen letter wall and the popup's squared paper as new display groups. For
 * each, a plain function first works out the positions from the sizes alone, then a builder adds a
 * filled rectangle and puts the tiles or lines over it. The rectangle goes in first so that what
 * follows is drawn above it. Nothing is kept between calls, and the letters depend only on the
 * generator the caller passes in.
 */
#include "ui/backgrounds.hpp"

#include <cmath>
#include <string>

#include "ui/graphic_sheets.hpp"
#include "ui/make_text.hpp"

namespace tr::ui {

// Rounding up makes the tiles cover the whole area, and the excess is split evenly between
// opposite edges. A width of 320 with tiles of 50 gives 7 columns, 350 wide, so x0 is -15. The
// tile size must be above zero because it divides.
TileGrid backgroundGrid(double width, double height, double tileSize) {
  TileGrid grid;
  grid.rows = static_cast<int>(std::ceil(height / tileSize));
  grid.columns = static_cast<int>(std::ceil(width / tileSize));
  grid.x0 = -(grid.columns * tileSize - width) / 2;
  grid.y0 = -(grid.rows * tileSize - height) / 2;
  return grid;
}

std::shared_ptr<platform::Group> makeBackground(GraphicSheets& gsi, double width, double height,
                                                double tileSize, platform::Color fill, std::mt19937& rng) {
  auto group = std::make_shared<platform::Group>();
  auto rect = group->add<platform::RectShape>(width, height);
  rect->anchorX = rect->anchorY = 0;
  rect->fill = fill;

  const TileGrid grid = backgroundGrid(width, height, tileSize);
  std::uniform_int_distribution<int> letter(0, 25);
  // Only the second character changes in the loop, so the names asked for run from "bA" to "bZ".
  std::string name = "bA";
  for (int r = 0; r < grid.rows; ++r) {
    for (int c = 0; c < grid.columns; ++c) {
      name[1] = static_cast<char>('A' + letter(rng));
      auto tile = gsi.getImage(name, tileSize, tileSize, group.get());
      tile->anchorX = tile->anchorY = 0;
      tile->x = grid.x0 + c * tileSize;
      tile->y = grid.y0 + r * tileSize;
    }
  }
  return group;
}

std::vector<double> popupGridLines(double length, double spacing) {
  std::vector<double> at;
  const double middle = length / 2;
  // Counting k outwards from the middle keeps the lines symmetrical. For length 100 and spacing 30
  // the middle is 50 and k runs from -1 to 1, giving 20, 50 and 80.
  const int kMin = static_cast<int>(std::ceil(-middle / spacing));
  const int kMax = static_cast<int>(std::floor(middle / spacing));
  for (int k = kMin; k <= kMax; ++k) at.push_back(middle + k * spacing);
  return at;
}

std::shared_ptr<platform::Group> makePopupBackground(double width, double height, double spacing,
                                                     platform::Color fill, platform::Color lineColour) {
  auto group = std::make_shared<platform::Group>();
  auto rect = group->add<platform::RectShape>(width, height);
  rect->anchorX = rect->anchorY = 0;
  rect->fill = fill;
  auto addLine = [&](platform::Point from, platform::Point to) {
    auto line = group->add<platform::LineShape>(std::vector<platform::Point>{from, to});
    line->stroke = lineColour;
    line->strokeWidth = 1;
  };
  for (double x : popupGridLines(width, spacing)) addLine({x, 0}, {x, height});
  for (double y : popupGridLines(height, spacing)) addLine({0, y}, {width, y});
  return group;
}

}  // namespace tr::ui
