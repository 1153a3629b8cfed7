#include "scenes/screens/stats_scene.hpp"

#include <algorithm>

#include "platform/runtime.hpp"
#include "scenes/screens/history_sync.hpp"
#include "scenes/screens/how_to_play.hpp"
#include "scenes/screens/screen_list.hpp"
#include "scenes/screens/text_metrics.hpp"
#include "shell/day.hpp"
#include "ui/backgrounds.hpp"
#include "ui/formatting.hpp"
#include "ui/make_text.hpp"
#include "ui/text_styles.hpp"

namespace tr::scenes {

namespace {

constexpr double kLabelRight = 0.62;   // of the content width: labels end here
constexpr double kValueLeft = 0.67;    // values start here
constexpr double kRowGap = 0.35;       // of a line's height, between figures
constexpr double kChartWidth = 0.8;    // of the content width
constexpr double kChartHeight = 0.15;  // of the content height
constexpr double kBarShare = 0.7;      // of a bar's slot
constexpr double kRowInset = 0.2;      // in buttons, as the results' action rows
// The chart's scale stops at ten minutes, so one long day does not flatten every other bar.
constexpr std::int64_t kChartScaleCap = 600;

std::string timeText(const std::optional<std::int64_t>& seconds) {
  return seconds ? ui::secondsToDisplayNLZ(static_cast<double>(*seconds)) : std::string("-");
}

std::shared_ptr<platform::LineShape> addLine(platform::Group& group, std::vector<platform::Point> points,
                                             platform::Color stroke, const std::string& name) {
  auto line = group.add<platform::LineShape>(std::move(points));
  line->stroke = stroke;
  line->strokeWidth = 1;
  line->name = name;
  return line;
}

}  // namespace

std::vector<StatsLine> statsLines(const shell::HistoryStats& s) {
  return {
      {"PLAYED:", std::to_string(s.played)},
      {"SOLVED:", std::to_string(s.solved)},
      {"SOLVE RATE:", std::to_string(s.solveRate) + "%"},
      {"CURRENT STREAK:", std::to_string(s.currentStreak)},
      {"BEST STREAK:", std::to_string(s.bestStreak)},
      {"BEST TIME:", timeText(s.bestSeconds)},
      {"AVERAGE TIME:", timeText(s.averageSeconds)},
  };
}

void openStats(const SceneContext& ctx, const std::string& from) {
  if (ctx.newDayDue()) return;
  ctx.runtime.scenes().gotoScene(kStatsScene, {{"from", from}});
}

void StatsScene::create(platform::Group& view, const nlohmann::json&) {
  frame_ = std::make_unique<platform::Scope>(ctx_.runtime);
  const shell::Constants& c = ctx_.constants;
  view.insert(ui::makeBackground(ctx_.sheets(), ctx_.width(), ctx_.height(), c.BACKGROUND_TILE_SIZE,
                                 c.palette.BACKGROUND_LETTER_FILL, ctx_.rng()));
  auto title = ctx_.own(*frame_, ui::makeTitle(ctx_.texts(), c, ctx_.width(), ui::MedRed, "STATISTICS"));
  view.insert(title);
  titleBottom_ = c.TOP_INSET + title->height();
  holder_ = view.add<platform::Group>();
  const double B = c.BAR_BUTTON_SIZE;
  close_ = ctx_.button(&view, "close", ctx_.width() - c.RIGHT_INSET - c.EDGE_GAP - B / 2, c.TOP_INSET + B / 2,
                       B, B, [this] { close(); });
}

void StatsScene::show(platform::ScenePhase phase, platform::Group&, const nlohmann::json& params) {
  if (phase != platform::ScenePhase::will) return;
  from_ = "sceneResults2";
  if (params.is_object()) {
    const auto it = params.find("from");
    if (it != params.end() && it->is_string() && *it == "sceneCountdown") from_ = "sceneCountdown";
  }
  build();
}

void StatsScene::hide(platform::ScenePhase phase, platform::Group&) {
  if (phase == platform::ScenePhase::did) cleanupView();
}

void StatsScene::destroy(platform::Group&) {
  cleanupView();
  if (close_) close_->cleanup();
  close_.reset();
  frame_.reset();
  holder_.reset();
}

void StatsScene::cleanupView() {
  if (howToPlay_) howToPlay_->cleanup();
  howToPlay_.reset();
  view_.reset();
  if (scroll_) scroll_->removeSelf();
  scroll_.reset();
}

void StatsScene::close() {
  if (ctx_.newDayDue()) return;
  if (from_ == "sceneCountdown")
    ctx_.runtime.scenes().gotoScene("sceneCountdown");
  else
    ctx_.runtime.scenes().gotoScene("sceneResults2", {{"ad", false}, {"ft", false}});
}

void StatsScene::build() {
  cleanupView();
  syncHistory(ctx_);
  shell::History& history = playerHistory(ctx_);
  const shell::HistoryStats stats =
      shell::historyStats(history.entries(), shell::todayId(ctx_.runtime.clock()));

  const double W = ctx_.width(), B = ctx_.constants.BAR_BUTTON_SIZE;
  view_ = std::make_unique<platform::Scope>(ctx_.runtime);
  scroll_ = std::make_shared<platform::ScrollView>(W, std::max(1.0, ctx_.height() - titleBottom_));
  scroll_->y = titleBottom_;
  scroll_->name = "statsScroll";
  if (holder_) holder_->insert(scroll_);
  platform::Group& group = scroll_->content();
  ui::TextRenderer& renderer = ctx_.texts();
  auto text = [&](const std::string& style, double x, double y, const std::string& s, ui::HOrigin h,
                  ui::VOrigin v = ui::VOrigin::TOP) {
    auto t = ctx_.own(*view_, ui::makeText(renderer, style, x, y, s, h, v, ui::LineAlign::LEFT));
    group.insert(t);
    return t;
  };

  double y = B / 4;
  for (const StatsLine& line : statsLines(stats)) {
    auto label = text(ui::SmallYellowBody, W * kLabelRight, y, line.label, ui::HOrigin::RIGHT);
    text(ui::SmallYellowHead, W * kValueLeft, y + label->height() / 2, line.value, ui::HOrigin::LEFT,
         ui::VOrigin::CENTER);
    y += label->height() * (1 + kRowGap);
  }
  y += B / 4;
  ScreenList list(ctx_, group, *view_);
  list.y = y;
  list.line(ui::SmallYellowHead, stats.lastTimes.empty() ? "NO SOLVE TIMES YET" : "YOUR LAST SOLVE TIMES");
  y = list.y + B / 4;
  if (!stats.lastTimes.empty()) addChart(group, y, stats);

  // The first-launch card again, in the results' action-row style.
  y += B / 2;
  const double rowY = y + B / 2;
  howToPlay_ =
      ctx_.button(&group, "hint", kRowInset * B + B / 2, rowY, B, B, [this] { showHowToPlayAgain(ctx_); });
  text(ui::SmallYellowTiny, kRowInset * B + B + kRowInset * B, rowY, kHowToPlayLabel, ui::HOrigin::LEFT,
       ui::VOrigin::CENTER);
  y = rowY + B / 2 + B / 4;

  scroll_->setScrollHeight(y);
  scroll_->setLocked(y - 4 <= scroll_->frameHeight());
}

// Bars from the oldest (left) to the latest (right, in red), as high as their share of the
// longest time shown, up to ten minutes (a longer one stands full height, and the top's label,
// the scale, gets a "+").
void StatsScene::addChart(platform::Group& group, double& y, const shell::HistoryStats& stats) {
  const double W = ctx_.width();
  const double chartW = W * kChartWidth, chartH = ctx_.height() * kChartHeight;
  const double left = (W - chartW) / 2;
  const platform::Color yellow = ctx_.constants.palette.YELLOW_LETTER_TEXT;
  const platform::Color red = ctx_.constants.palette.DARK_RED;
  std::int64_t longest = 1;
  for (std::int64_t t : stats.lastTimes) longest = std::max(longest, std::min(t, kChartScaleCap));
  const bool clipped = std::any_of(stats.lastTimes.begin(), stats.lastTimes.end(),
                                   [longest](std::int64_t t) { return t > longest; });

  auto top = ctx_.own(
      *view_, ui::makeText(ctx_.texts(), ui::SmallYellowTiny, left, y,
                           ui::secondsToDisplayNLZ(static_cast<double>(longest)) + (clipped ? "+" : ""),
                           ui::HOrigin::LEFT, ui::VOrigin::TOP, ui::LineAlign::LEFT));
  group.insert(top);
  const double plotTop = y + top->height() + 2;
  const double baseline = plotTop + chartH;
  const double slot = chartW / static_cast<double>(shell::kHistoryChartTimes);
  // The latest time sits in the last slot; fewer than 30 leave the left slots empty.
  const std::size_t first = shell::kHistoryChartTimes - stats.lastTimes.size();
  for (std::size_t i = 0; i < stats.lastTimes.size(); ++i) {
    const double t = static_cast<double>(std::min(stats.lastTimes[i], longest));
    const double h = std::max(1.0, chartH * t / static_cast<double>(longest));
    auto bar = group.add<platform::RectShape>(slot * kBarShare, h);
    bar->x = left + slot * (static_cast<double>(first + i) + 0.5);
    bar->y = baseline - h / 2;
    bar->fill = i + 1 == stats.lastTimes.size() ? red : yellow;
    bar->name = "statsBar";
  }
  addLine(group, {{left, baseline}, {left + chartW, baseline}}, yellow, "statsBaseline");
  addLine(group, {{left, plotTop}, {left, baseline}}, yellow, "statsAxis");
  auto latest =
      ctx_.own(*view_, ui::makeText(ctx_.texts(), ui::SmallYellowTiny, left + chartW, baseline + 4, "LATEST",
                                    ui::HOrigin::RIGHT, ui::VOrigin::TOP, ui::LineAlign::LEFT));
  group.insert(latest);
  y = baseline + 4 + latest->height();
}

void registerStatsScene(const SceneContext& ctx) {
  if (!ctx.runtime.scenes().has(kStatsScene))
    ctx.runtime.scenes().registerScene(kStatsScene, std::make_shared<StatsScene>(ctx));
}

}  // namespace tr::scenes
