/*
 * Builds a screen in two layers with different lifetimes. The background, title and close button
 * are made in create and last until destroy, while the scrolling results are rebuilt at each
 * `will` show and dropped once hiding is done. The title's height, stored by create, fixes where
 * the scroll view starts.
 */
#include "scenes/screens/yesterday_scene.hpp"

#include "platform/runtime.hpp"
#include "scenes/screens/results_lines.hpp"
#include "scenes/screens/screen_list.hpp"
#include "scenes/screens/text_metrics.hpp"
#include "shell/records.hpp"
#include "ui/backgrounds.hpp"
#include "ui/make_text.hpp"
#include "ui/text_styles.hpp"

namespace tr::scenes {

namespace {
constexpr double kCountryHandHeight = 4;  // hands
}

void YesterdayScene::create(platform::Group& view, const nlohmann::json&) {
  frame_ = std::make_unique<platform::Scope>(ctx_.runtime);
  const shell::Constants& c = ctx_.constants;
  view.insert(ui::makeBackground(ctx_.sheets(), ctx_.width(), ctx_.height(), c.BACKGROUND_TILE_SIZE,
                                 c.palette.BACKGROUND_LETTER_FILL, ctx_.rng()));
  auto title = ctx_.own(*frame_, ui::makeTitle(ctx_.texts(), c, ctx_.width(), ui::MedRed, "YESTERDAY"));
  view.insert(title);
  titleBottom_ = c.TOP_INSET + title->height();
  // Inserted before the close button to keep the scroll view's place in the drawing order,
  // although that view is made later.
  holder_ = view.add<platform::Group>();  // the view goes here, below the close button
  const double B = c.BAR_BUTTON_SIZE;
  close_ = ctx_.button(&view, "close", ctx_.width() - c.RIGHT_INSET - c.EDGE_GAP - B / 2, c.TOP_INSET + B / 2,
                       B, B, [this] {
                         ctx_.runtime.scenes().gotoScene("sceneResults2", {{"ad", false}, {"ft", false}});
                       });
}

void YesterdayScene::show(platform::ScenePhase phase, platform::Group&, const nlohmann::json&) {
  if (phase == platform::ScenePhase::will) makeResultsScrollView();
}

void YesterdayScene::hide(platform::ScenePhase phase, platform::Group&) {
  if (phase == platform::ScenePhase::did) cleanupView();
}

void YesterdayScene::destroy(platform::Group&) {
  // Repeated here in case the scene is destroyed with its view still up; the null checks make a
  // second run harmless.
  cleanupView();
  if (close_) close_->cleanup();
  close_.reset();
  frame_.reset();
  holder_.reset();
}

void YesterdayScene::cleanupView() {
  view_.reset();
  if (scroll_) scroll_->removeSelf();
  scroll_.reset();
}

void YesterdayScene::makeResultsScrollView() {
  // Clears the previous view first, so that showing twice does not stack two lists.
  cleanupView();
  if (!ctx_.globals.yesterday) return;
  const shell::Yesterday& record = *ctx_.globals.yesterday;
  view_ = std::make_unique<platform::Scope>(ctx_.runtime);
  const double bottom = ctx_.height();
  // The height is kept at 1 or more even if the title leaves no room.
  scroll_ = std::make_shared<platform::ScrollView>(ctx_.width(), std::max(1.0, bottom - titleBottom_));
  scroll_->y = titleBottom_;
  scroll_->name = "yesterdayScroll";
  if (holder_) holder_->insert(scroll_);

  ScreenList list(ctx_, scroll_->content(), *view_);
  if (auto share = completionShareLine(record)) {
    auto t = list.line(ui::SmallYellowBody, *share);
    // Pulls the totals up towards the share line by a fifth of that line's height, 4 for a height
    // of 20.
    list.y -= 0.2 * t->height();
  }
  list.line(ui::SmallYellowBody, totalsLine(record));
  list.countryBlock(record, kCountryHandHeight);
  list.blankLine(ui::SmallYellowHead);
  list.solutions(record.solutions);

  scroll_->setScrollHeight(list.y);
  // Content up to 4 units taller than the frame does not scroll: with a frame of 400, a list of
  // 404 is locked and one of 405 moves.
  scroll_->setLocked(list.y - 4 <= scroll_->frameHeight());
}

}  // namespace tr::scenes
