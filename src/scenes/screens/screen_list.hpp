// The parts the results and yesterday views share: a list laid out from the top of a scroll view
// (texts centred on the screen, each item starting where the last ended), the country block with
// its tap area, and the solution rows.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/display.hpp"
#include "platform/scope.hpp"
#include "scenes/screens/scene_context.hpp"
#include "shell/records.hpp"
#include "ui/bitmap_text.hpp"

namespace tr::scenes {

class ScreenList {
 public:
  // Texts made go into `group`, and are released when `scope` ends.
  ScreenList(const SceneContext& ctx, platform::Group& group, platform::Scope& scope)
      : ctx_(ctx), group_(group), scope_(scope) {}

  // A text centred on the screen, its top at y; y moves to its bottom.
  std::shared_ptr<ui::BitmapText> line(const std::string& style, const std::string& text);
  // A line holding one blank: as high as a line of the style, though it draws nothing.
  void blankLine(const std::string& style);

  // The three leading countries with the hand, `handHeight` hands high, to the left of the widest;
  // a tap asks for the list by country of the record's `id` and opens the flags popup. Nothing
  // without a first country.
  void countryBlock(const shell::Standings& record, double handHeight);
  // "SOLUTION" or "SOLUTIONS", then one row per solution.
  void solutions(const std::vector<shell::Solution>& solutions);

  double y = 0;
  const SceneContext& ctx() const { return ctx_; }
  platform::Group& group() { return group_; }
  platform::Scope& scope() { return scope_; }

 private:
  const SceneContext& ctx_;
  platform::Group& group_;
  platform::Scope& scope_;
};

// The tap area's key in the scope while its request runs.
inline const std::string kCountryRequestKey = "countries";

}  // namespace tr::scenes
