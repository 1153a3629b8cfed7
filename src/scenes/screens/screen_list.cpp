#include "scenes/screens/screen_list.hpp"

#include <algorithm>
#include <vector>

#include "scenes/screens/popup.hpp"
#include "scenes/screens/text_metrics.hpp"
#include "server/screen_requests.hpp"
#include "shell/day.hpp"
#include "ui/flag_entry.hpp"
#include "ui/formatting.hpp"
#include "ui/make_text.hpp"
#include "ui/solution_button.hpp"
#include "ui/text_styles.hpp"

namespace tr::scenes {

namespace {

constexpr double kCloseLines = 0.2;  // the next country entry starts this share of a line higher
constexpr double kHandWidth = 1.6;   // hands

}  // namespace

std::shared_ptr<ui::BitmapText> ScreenList::line(const std::string& style, const std::string& text) {
  auto t = ctx_.own(scope_, ui::makeText(ctx_.texts(), style, ctx_.width() / 2, y, text, ui::HOrigin::CENTER,
                                         ui::VOrigin::TOP, ui::LineAlign::CENTER));
  group_.insert(t);
  y = std::max(y, textBottom(*t));
  return t;
}

void ScreenList::blankLine(const std::string& style) {
  const double height =
      ui::TextProbe(ctx_.texts(), ui::makeText(ctx_.texts(), style, 0, 0, "A", ui::HOrigin::LEFT,
                                               ui::VOrigin::TOP, ui::LineAlign::LEFT))
          ->height();
  line(style, " ");
  y += height;
}

void ScreenList::countryBlock(const shell::Standings& record, double handHeight) {
  if (!record.countries[0]) return;
  const double x = ctx_.width() / 2;
  const double H = ctx_.constants.HAND_BUTTON_SIZE;
  ui::TextList labels;
  std::vector<ui::FlagEntry> entries;
  const double top = y;
  double firstHeight = 0;
  bool secondShown = false;  // the hand is level with c2's entry, else with c1's
  // The rows, centred, leave room on the left for the hand and its gap, and the same on the right,
  // inside an edge gap: a long name shrinks rather than run off the screen.
  const double handWidth = kHandWidth * H;
  const double space = std::max(1.0, ctx_.width() - 2 * (ctx_.constants.EDGE_GAP + H / 2 + handWidth));
  for (int place = 1; place <= 3; ++place) {
    const auto& country = record.countries[static_cast<std::size_t>(place - 1)];
    if (!country) continue;  // c3 does not depend on c2
    if (place > 1) y -= kCloseLines * firstHeight;
    ui::FlagEntry entry =
        ui::makeFlagEntry(ctx_.sheets(), ctx_.texts(), H, country->code, country->name,
                          ui::plainNumber(country->count), x, y, &labels, ui::SmallYellowBody, space);
    group_.insert(entry.group());
    if (place == 1) firstHeight = entry.height();
    if (place == 2) secondShown = true;
    entry.group()->name = "country" + std::to_string(place);
    y += entry.height();
    entries.push_back(std::move(entry));
  }
  for (auto& label : labels) ctx_.own(scope_, label);

  // The hand stands left of the widest entry, level with the second when there is one.
  double widest = 0;
  for (const auto& e : entries) widest = std::max(widest, e.width());
  const ui::BitmapText& level = *entries[secondShown ? 1 : 0].label;
  const platform::Bounds extent = level.glyphExtent();
  const double levelY = level.y + (extent.empty() ? 0 : (extent.yMin + extent.yMax) / 2);
  auto hand = ctx_.sheets().getImage("hand2", handWidth, handHeight * H, &group_);
  hand->x = x - widest / 2 - H / 2 - hand->width / 2;
  hand->y = levelY;
  hand->name = "countryHand";

  // The tap area over the hand and the entries.
  const double areaLeft = hand->x - hand->width / 2, areaRight = x + widest / 2;
  const double areaTop = std::min(top, hand->y - hand->height / 2);
  const double areaBottom = std::max(y, hand->y + hand->height / 2);
  auto area = group_.add<platform::RectShape>(areaRight - areaLeft, areaBottom - areaTop);
  area->anchorX = area->anchorY = 0;
  area->x = areaLeft;
  area->y = areaTop;
  area->isVisible = false;
  area->isHitTestable = true;
  area->name = "countryArea";
  const std::optional<std::int64_t> id = record.id;
  std::weak_ptr<platform::RectShape> weak = area;
  platform::Scope* scope = &scope_;
  platform::Runtime* rt = &ctx_.runtime;
  area->onTap = [weak, scope, rt, id, ctx = ctx_](const platform::TapEvent&) {
    auto self = weak.lock();
    if (!self || ctx.newDayDue() || scope->running(kCountryRequestKey)) return true;
    if (!id) return true;  // a record without its day cannot ask for the list
    auto takeTaps = [weak] {
      if (auto a = weak.lock()) a->isHitTestable = true;
    };
    self->isHitTestable = false;
    scope->keep(
        server::getCountryResultsList(
            ctx.api, server::ParamValue(*id), [rt, takeTaps] { makeFlagsPopup(*rt, takeTaps); }, takeTaps),
        kCountryRequestKey);
    return true;
  };
}

void ScreenList::solutions(const std::vector<shell::Solution>& solutions) {
  std::vector<ui::SolutionRecord> rows;
  for (const shell::Solution& s : solutions) rows.push_back({s.word, s.def, s.count});
  line(ui::SmallYellowHead, rows.size() == 1 ? "SOLUTION" : "SOLUTIONS");
  const ui::SolutionRowMetrics metrics{ctx_.width(), ctx_.constants.SOLUTION_TILE_SIZE,
                                       ctx_.constants.HAND_BUTTON_SIZE};
  platform::Runtime* rt = &ctx_.runtime;
  for (const auto& r : rows) {
    ui::SolutionRow row = ui::makeSolutionButton(
        ctx_.sheets(), metrics, r, y,
        [rt](const std::string& word, const std::optional<std::string>& subhead, const std::string& def) {
          makeDefPopup(*rt, word, subhead, def);
        },
        [ctx = ctx_] { return ctx.newDayDue(); });
    row.getGroup()->name = "solution";
    group_.insert(row.getGroup());
    y += row.height();
  }
}

}  // namespace tr::scenes
