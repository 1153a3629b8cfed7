// `makeFlagEntry`: one country row, the flag and "NAME COUNT", centred on x. A country without a
// flag frame gets a row of text alone. A row wider than its space shrinks its label to fit, and
// its height covers the flag and any label of the style, so stacked rows never overlap.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/display.hpp"
#include "ui/bitmap_text.hpp"
#include "ui/text_styles.hpp"

namespace tr::ui {

class GraphicSheets;
class TextRenderer;

using TextList = std::vector<std::shared_ptr<BitmapText>>;

class FlagEntry {
 public:
  double height() const { return totalHeight; }
  double width() const { return totalWidth; }
  std::shared_ptr<platform::Group> group() const { return group_; }

  std::shared_ptr<platform::Group> group_;  // the label and, above it, the flag
  std::shared_ptr<BitmapText> label;
  std::shared_ptr<platform::Image> flag;  // null: no flag frame for the country
  double totalWidth = 0;
  double totalHeight = 0;
};

// The label goes into `texts` (its owner deletes it later); a null list stops the program with
// "Must have textObjects stash". The count is shown with thousands separators.
// `space`: the width the row may take, centred on x (0: no limit).
FlagEntry makeFlagEntry(GraphicSheets& gsi, TextRenderer& renderer, double flagSize, const std::string& code,
                        const std::string& name, const std::string& count, double x, double y,
                        TextList* texts, const std::string& style = SmallYellowBody, double space = 0);

}  // namespace tr::ui
