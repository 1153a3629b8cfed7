/*
 * Lays out one solution word as a hand and a run of letter tiles in a new group, with an invisible
 * plate behind them that takes taps for the whole row. A tap first asks isTapIgnored, then hands
 * the word, subheading and definition to the opener.
 */
#include "ui/solution_button.hpp"

#include "ui/formatting.hpp"
#include "ui/graphic_sheets.hpp"
#include "ui/make_text.hpp"

namespace tr::ui {

std::optional<std::string> solutionSubhead(double count) {
  if (count < 0) return std::nullopt;
  return "completed with this; " + prettyNumber(count) + ".";
}

SolutionRow makeSolutionButton(GraphicSheets& gsi, const SolutionRowMetrics& metrics,
                               const SolutionRecord& solution, double y, DefinitionOpener open,
                               std::function<bool()> isTapIgnored) {
  const double S = metrics.tileSize, H = metrics.handSize;
  const double n = static_cast<double>(solution.word.size());
  const double m = 0.4 * S;
  // Only the tiles are centred; the hand stands to their left. Five tiles of 20 in a width of 320
  // start at 160 - 50 = 110.
  const double left = metrics.contentWidth / 2 - n * S / 2;

  SolutionRow row;
  row.sol = solution.word;
  row.def = solution.def;
  row.comp = solution.count;
  row.rowPitch = S * 1.4;
  row.group = std::make_shared<platform::Group>();

  // The tap area frames the hand and the tiles with a margin of m / 2.
  row.tapPlate = row.group->add<platform::RectShape>(n * S + 1.5 * H + m, S + m);
  row.tapPlate->anchorX = row.tapPlate->anchorY = 0;
  // With those numbers and a hand of 20, m is 8: the plate runs from 76 to 214, 4 beyond the hand
  // and the last tile.
  row.tapPlate->x = left - m / 2 - 1.5 * H;
  row.tapPlate->y = y - m / 2;
  row.tapPlate->isVisible = false;
  row.tapPlate->isHitTestable = true;

  row.hand = gsi.getImage("hand", H, H, row.group.get());
  row.hand->anchorX = row.hand->anchorY = 0;
  row.hand->x = left - 1.5 * H;
  row.hand->y = y + (S - H) / 2;

  for (std::size_t i = 0; i < solution.word.size(); ++i) {
    // The letter 'A' asks for frame "PA"; a letter without a frame makes getImage throw, and no
    // row is returned.
    auto tile = gsi.getImage(std::string("P") + solution.word[i], S, S, row.group.get());
    tile->anchorX = tile->anchorY = 0;
    tile->x = left + static_cast<double>(i) * S;
    tile->y = y;
  }

  // Captures copies, because `row` is a local returned by value and the tap comes later.
  row.tapPlate->onTap = [word = row.sol, def = row.def, comp = row.comp, open = std::move(open),
                         ignored = std::move(isTapIgnored)](const platform::TapEvent&) {
    if (ignored && ignored()) return true;
    if (open) open(word, solutionSubhead(comp), def);
    return true;
  };
  return row;
}

}  // namespace tr::ui
