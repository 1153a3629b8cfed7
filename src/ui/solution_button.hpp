// `makeSolutionButton`: a tappable row of letter tiles showing one solution word, with a pointing
// hand before it. A tap opens the word's definition.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/display.hpp"

namespace tr::ui {

class GraphicSheets;

struct SolutionRecord {
  std::string word;  // upper-case A-Z
  std::string def;
  double count = 0;  // players who completed with it; -1 for results built on the device
};

// Opens the definition popup: the word, the subheading (absent for a count below 0) and the text.
using DefinitionOpener = std::function<void(
    const std::string& word, const std::optional<std::string>& subhead, const std::string& def)>;

class SolutionRow {
 public:
  std::shared_ptr<platform::Group> getGroup() const { return group; }
  double height() const { return rowPitch; }  // SOLUTION_TILE_SIZE x 1.4

  std::string sol, def;
  double comp = 0;
  std::shared_ptr<platform::Group> group;
  std::shared_ptr<platform::RectShape> tapPlate;
  std::shared_ptr<platform::Image> hand;
  double rowPitch = 0;
};

// "completed with this; 1,234." for a count of 0 or more; absent for a negative one.
std::optional<std::string> solutionSubhead(double count);

struct SolutionRowMetrics {
  double contentWidth;
  double tileSize;  // SOLUTION_TILE_SIZE
  double handSize;  // HAND_BUTTON_SIZE
};

// `isTapIgnored` says when taps do nothing (a new day's puzzle is due).
SolutionRow makeSolutionButton(GraphicSheets& gsi, const SolutionRowMetrics& metrics,
                               const SolutionRecord& solution, double y, DefinitionOpener open,
                               std::function<bool()> isTapIgnored);

}  // namespace tr::ui
