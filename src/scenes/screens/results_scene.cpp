#include "scenes/screens/results_scene.hpp"

#include <algorithm>

#include "platform/runtime.hpp"
#include "scenes/screens/advert_step.hpp"
#include "scenes/screens/history_sync.hpp"
#include "scenes/screens/result_clipboard.hpp"
#include "scenes/screens/results_lines.hpp"
#include "scenes/screens/screen_list.hpp"
#include "scenes/screens/sharing_actions.hpp"
#include "scenes/screens/stats_button.hpp"
#include "scenes/screens/stats_scene.hpp"
#include "scenes/screens/text_metrics.hpp"
#include "scenes/screens/time_chart.hpp"
#include "server/results_download.hpp"
#include "server/screen_requests.hpp"
#include "shell/records.hpp"
#include "ui/backgrounds.hpp"
#include "ui/make_text.hpp"
#include "ui/text_styles.hpp"

namespace tr::scenes {

namespace {

static_assert(kChartSteps == shell::kTimesKept, "the record keeps as many times as the chart has steps");

constexpr double kCountryHandHeight = 3.5;  // hands
constexpr double kRowPitch = 1.5;           // action rows, in buttons
constexpr double kRowInset = 0.2;           // in buttons
constexpr double kTickReach = 3;
constexpr double kTickLabelGap = 4;
constexpr double kRuleGap = 2;

std::shared_ptr<platform::LineShape> addLine(platform::Group& group, std::vector<platform::Point> points,
                                             platform::Color stroke, double width, const std::string& name) {
  auto line = group.add<platform::LineShape>(std::move(points));
  line->stroke = stroke;
  line->strokeWidth = width;
  line->name = name;
  return line;
}

}  // namespace

void ResultsView::cleanup() {
  scope_.end();
  for (auto& b : actions_) b->cleanup();
  actions_.clear();
  if (scroll_) scroll_->removeSelf();
  scroll_.reset();
  group_->removeSelf();
  group_->clear();
}

ResultsScene::ResultsScene(SceneContext ctx, ScreenServices services)
    : ctx_(ctx), services_(std::move(services)) {}

void ResultsScene::create(platform::Group& view, const nlohmann::json&) {
  frame_ = std::make_unique<platform::Scope>(ctx_.runtime);
  const shell::Constants& c = ctx_.constants;
  view.insert(ui::makeBackground(ctx_.sheets(), ctx_.width(), ctx_.height(), c.BACKGROUND_TILE_SIZE,
                                 ctx_.constants.palette.BACKGROUND_LETTER_FILL, ctx_.rng()));
  auto title = ctx_.own(*frame_, ui::makeTitle(ctx_.texts(), c, ctx_.width(), ui::MedRed, "RESULTS"));
  view.insert(title);
  titleBottom_ = c.TOP_INSET + title->height();
  holder_ = view.add<platform::Group>();  // the results view goes here, below the buttons

  const double B = c.BAR_BUTTON_SIZE;
  const double top = c.TOP_INSET + B / 2;
  refresh_ =
      ctx_.button(&view, "recall", c.LEFT_INSET + c.EDGE_GAP + B / 2, top, B, B, [this] { refresh(); });
  close_ = ctx_.button(&view, "close", ctx_.width() - c.RIGHT_INSET - c.EDGE_GAP - B / 2, top, B, B,
                       [this] { ctx_.runtime.scenes().gotoScene("sceneCountdown"); });
  if (refreshRequest_.running()) refresh_->inactive();  // a refresh from the last visit is still out
}

void ResultsScene::show(platform::ScenePhase phase, platform::Group&, const nlohmann::json& params) {
  if (phase == platform::ScenePhase::will) {
    syncHistory(ctx_);  // the answer's results have arrived: the day goes into the player's history
    if (runAdvertStep(ctx_, params)) ctx_.dbug.wwprint("advert shown", shell::Channel::ads);
    showView();
    return;
  }
  // Armed at every show and left running when the scene hides: its popup comes over whatever
  // scene is current by then.
  const auto it = params.is_object() ? params.find("ft") : params.end();
  const bool ft = params.is_object() && it != params.end() && it->is_boolean() && it->get<bool>();
  ctx_.runtime.timers().performWithDelay(kPushStepDelayMs, [step = services_.pushStep, ft] {
    if (step) step(ft);
  });
}

void ResultsScene::hide(platform::ScenePhase phase, platform::Group&) {
  if (phase != platform::ScenePhase::did) return;
  if (view_) view_->cleanup();
  view_.reset();
}

void ResultsScene::destroy(platform::Group&) {
  if (refresh_) refresh_->cleanup();
  if (close_) close_->cleanup();
  refresh_.reset();
  close_.reset();
  frame_.reset();  // the title, and a refresh or yesterday request still under way
  holder_.reset();
}

nlohmann::json ResultsScene::paramsToShowAgain(const nlohmann::json& params) const {
  nlohmann::json again = params.is_object() ? params : nlohmann::json::object();
  again["ad"] = false;
  again["ft"] = false;
  return again;
}

void ResultsScene::showView() {
  if (view_) view_->cleanup();
  view_ = makeResultsScrollView();
  if (view_ && holder_) holder_->insert(view_->getGroup());
}

void ResultsScene::refresh() {
  if (!frame_ || refreshRequest_.running()) return;
  refresh_->inactive();
  // Held by the scene, not the visit: leaving does not call it off, and a record that arrives
  // after the screen was left is there for the next visit.
  refreshRequest_ = server::downloadResults(ctx_.api, [this] {
    if (!frame_) return;  // not shown: the next show builds from the new record
    showView();
    if (refresh_) refresh_->active();
  });
  // Without a puzzle and an answer nothing is sent and no callback will come.
  if (!refreshRequest_.running()) refresh_->active();
}

void ResultsScene::openYesterday() {
  if (!frame_ || !view_ || view_->actions_.size() < 4 || frame_->running(kYesterdayRequestKey)) return;
  std::weak_ptr<ui::Button> button = view_->actions_[3];
  button.lock()->inactive();
  auto activate = [button] {
    if (auto b = button.lock()) b->active();
  };
  frame_->keep(server::downloadYesterday(
                   ctx_.api,
                   [this, activate] {
                     activate();
                     ctx_.runtime.scenes().gotoScene("sceneYesterday");
                   },
                   activate),
               kYesterdayRequestKey);
}

std::unique_ptr<ResultsView> ResultsScene::makeResultsScrollView() {
  if (!ctx_.globals.puzzle || !ctx_.globals.results) return nullptr;
  const shell::Results& record = *ctx_.globals.results;
  const bool fromServer = record.fromServer;
  const shell::Constants& c = ctx_.constants;
  const double Wc = ctx_.width(), Hc = ctx_.height();
  const platform::Color yellow = ctx_.constants.palette.YELLOW_LETTER_TEXT;

  auto view = std::make_unique<ResultsView>(ctx_.runtime);
  platform::Group& group = *view->group_;
  auto head = ctx_.own(view->scope_,
                       ui::makeText(ctx_.texts(), ui::SmallYellowHead, Wc / 2, titleBottom_, headline(record),
                                    ui::HOrigin::CENTER, ui::VOrigin::TOP, ui::LineAlign::CENTER));
  group.insert(head);
  const double ruleY = textBottom(*head) + kRuleGap;
  addLine(group, {{0, ruleY}, {Wc, ruleY}}, yellow, 1, "rule");

  const platform::ContentArea& area = ctx_.runtime.area();
  const double scrollTop = ruleY + 1;
  const double screenBottom = area.screenOriginY() + area.actualHeight();
  const double scrollHeight = std::max(1.0, screenBottom - c.BOTTOM_INSET - scrollTop);
  view->scroll_ = std::make_shared<platform::ScrollView>(Wc, scrollHeight);
  view->scroll_->y = scrollTop;
  view->scroll_->name = "resultsScroll";
  group.insert(view->scroll_);
  addLine(group, {{0, scrollTop + scrollHeight + 1}, {Wc, scrollTop + scrollHeight + 1}}, yellow, 1, "rule");

  ScreenList list(ctx_, view->scroll_->content(), view->scope_);
  if (fromServer) {
    if (auto share = completionShareLine(record)) {
      auto t = list.line(ui::SmallYellowBody, *share);
      list.y -= 0.2 * t->height();
    }
    list.line(ui::SmallYellowBody, totalsLine(record));
    list.line(ui::SmallYellowBody, difficultyLine(ctx_.globals.puzzle->difficulty));
    list.countryBlock(record, kCountryHandHeight);
  }
  list.solutions(record.solutions);
  if (fromServer) {
    addTimeChart(*view, list, record);
    if (auto line = timeLine(record)) list.line(ui::SmallYellowBody, *line);
  }
  list.y += c.BAR_BUTTON_SIZE / 2;
  if (fromServer) addActionRows(*view, list);

  view->scroll_->setScrollHeight(list.y);
  view->scroll_->setLocked(list.y - 4 <= Hc - scrollTop);
  return view;
}

void ResultsScene::addTimeChart(ResultsView& view, ScreenList& list, const shell::Results& record) {
  platform::Group& group = list.group();
  const platform::Color yellow = ctx_.constants.palette.YELLOW_LETTER_TEXT;
  const ChartGeometry g =
      chartGeometry(smoothTimes(record.times), record.under, ctx_.width(), ctx_.height(), list.y);
  addLine(group, {{g.right, g.baselineY}, {g.baselineLeft, g.baselineY}}, yellow, 1, "chartBaseline");
  double labelHeight = 0;
  for (const ChartTick& tick : g.ticks) {
    addLine(group, {{tick.x, g.baselineY - kTickReach}, {tick.x, g.baselineY + kTickReach}}, yellow, 1,
            "chartTick");
    auto label = ctx_.own(
        view.scope_, ui::makeText(ctx_.texts(), ui::SmallYellowBody, tick.x, g.baselineY + kTickLabelGap,
                                  tick.label, ui::HOrigin::CENTER, ui::VOrigin::TOP, ui::LineAlign::CENTER));
    group.insert(label);
    labelHeight = std::max(labelHeight, label->height());
  }
  addLine(group, g.curve, yellow, 1, "chartCurve");
  if (g.marker) {
    addLine(group, {{g.marker->x, g.marker->top}, {g.marker->x, g.marker->bottom}},
            ctx_.constants.palette.DARK_RED, 2, "chartMarker");
  }
  list.y += g.height + labelHeight + kTickLabelGap;
}

void ResultsScene::addActionRows(ResultsView& view, ScreenList& list) {
  const double B = ctx_.constants.BAR_BUTTON_SIZE;
  struct Row {
    std::string image, label;
    std::function<void()> action;
  };
  const std::vector<Row> rows = {
      {"facebook", "INVITE FACEBOOK FRIENDS",
       [this] {
         if (!inviteFriends(ctx_, services_.social.get()) && view_ && !view_->actions_.empty())
           view_->actions_[0]->inactive();
       }},
      {"share", "SHARE ON TWITTER",
       [this] {
         shareOnTwitter(ctx_, services_.share.get());
         copyResult(ctx_, services_.share.get());
       }},
      {"review", "HELP US WITH A REVIEW", [this] { openReview(ctx_, services_.store.get()); }},
      {"yesterday", "YESTERDAY'S RESULTS", [this] { openYesterday(); }},
      {kStatsIconName, kStatsLabel, [this] { openStats(ctx_, "sceneResults2"); }},
  };
  platform::Group& group = list.group();
  const double buttonX = kRowInset * B + B / 2, labelX = kRowInset * B + B + kRowInset * B;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const double y = list.y + B / 2 + static_cast<double>(i) * kRowPitch * B;
    auto button = rows[i].image == kStatsIconName
                      ? makeStatsButton(ctx_, group, buttonX, y, B, rows[i].action)
                      : ctx_.button(&group, rows[i].image, buttonX, y, B, B, rows[i].action);
    view.actions_.push_back(button);
    auto label =
        ctx_.own(view.scope_, ui::makeText(ctx_.texts(), ui::SmallYellowTiny, labelX, y, rows[i].label,
                                           ui::HOrigin::LEFT, ui::VOrigin::CENTER, ui::LineAlign::LEFT));
    group.insert(label);
  }
  if (!canShare(services_.share.get())) view.actions_[1]->inactive();
  list.y += (static_cast<double>(rows.size()) - 1) * kRowPitch * B + B;
}

}  // namespace tr::scenes
