#include "scenes/screens/countdown_scene.hpp"

#include <cmath>
#include <string>

#include "platform/backend.hpp"
#include "platform/runtime.hpp"
#include "scenes/screens/stats_button.hpp"
#include "scenes/screens/stats_scene.hpp"
#include "shell/day.hpp"
#include "ui/backgrounds.hpp"
#include "ui/bitmap_text.hpp"
#include "ui/button.hpp"
#include "ui/formatting.hpp"
#include "ui/make_text.hpp"
#include "ui/text_styles.hpp"

namespace tr::scenes {

namespace {

std::string plain(double n) { return std::to_string(static_cast<long long>(n)); }

}  // namespace

void CountdownScene::show(platform::ScenePhase phase, platform::Group& view, const nlohmann::json&) {
  if (phase != platform::ScenePhase::will) return;
  visit_.reset();  // a visit that never saw its hide takes its loop with it
  visit_ = std::make_unique<platform::Scope>(ctx_.runtime);
  build(view);
  update();
}

void CountdownScene::hide(platform::ScenePhase phase, platform::Group&) {
  if (phase != platform::ScenePhase::did) return;
  visit_.reset();
  hours_.reset();
  minutes_.reset();
  seconds_.reset();
}

void CountdownScene::build(platform::Group& view) {
  const shell::Constants& c = ctx_.constants;
  ui::TextRenderer& renderer = ctx_.texts();
  platform::Scope& visit = *visit_;
  const double W = ctx_.width(), H = ctx_.height();
  auto text = [&](double x, double y, const std::string& s, ui::HOrigin h) {
    auto t = ctx_.own(visit, ui::makeText(renderer, ui::SmallYellowHead, x, y, s, h, ui::VOrigin::TOP,
                                          ui::LineAlign::LEFT));
    view.insert(t);
    return t;
  };

  view.insert(ctx_.background());
  auto title = ctx_.title(visit, ui::MedRed, "COUNTDOWN");
  view.insert(title);

  const double B = c.BAR_BUTTON_SIZE;
  // Where the results and yesterday screens have theirs, so it does not jump between them.
  close_ = ctx_.button(&view, "close", W - c.RIGHT_INSET - c.EDGE_GAP - B / 2, c.TOP_INSET + B / 2, B, B,
                       [this] { close(); });
  visit.atEnd([this, closeButton = close_] {
    closeButton->cleanup();
    if (close_ == closeButton) close_.reset();
  });

  text(W / 2, c.TOP_INSET + 1.2 * title->height(), "CLOSE APP AND WAIT...", ui::HOrigin::CENTER);
  auto next = text(W / 2, H / 2, "NEXT ANAGRAM IN:", ui::HOrigin::CENTER);
  const char* labels[] = {"HOURS:", "MINUTES:", "SECONDS:"};
  std::shared_ptr<ui::BitmapText>* values[] = {&hours_, &minutes_, &seconds_};
  for (int row = 0; row < 3; ++row) {
    const double y = H / 2 + (row + 1) * H / 10;
    text(W / 2 + W / 16, y, labels[row], ui::HOrigin::RIGHT);
    *values[row] = text(W / 2 + W / 8, y, "", ui::HOrigin::LEFT);
  }

  // The way to the player's statistics, an action row centred below the count.
  {
    const double rowY = (H / 2 + 3 * H / 10 + next->height() + H - c.BOTTOM_INSET) / 2;
    auto label = ctx_.own(visit, ui::makeText(renderer, ui::SmallYellowTiny, 0, rowY, kStatsLabel,
                                              ui::HOrigin::LEFT, ui::VOrigin::CENTER, ui::LineAlign::LEFT));
    const double left = (W - (1.2 * B + label->width())) / 2;
    label->x += left + 1.2 * B;
    auto stats =
        makeStatsButton(ctx_, view, left + B / 2, rowY, B, [this] { openStats(ctx_, "sceneCountdown"); });
    visit.atEnd([stats] { stats->cleanup(); });
    view.insert(label);
  }

  if (auto sheet = logo()) {
    const double w = W / 3;
    auto image = view.add<platform::Image>(sheet, 1, w, w * kLogoAspect);
    image->x = W / 2;
    image->y = H / 2 - H / 5 + 0.75 * next->height();
  }
}

void CountdownScene::update() {
  if (!visit_ || visit_->ended()) return;
  ++updates_;
  const ui::HoursMinutesSeconds hms =
      ui::secondsAsHMS(static_cast<double>(shell::getSecondsCountdownGMT(ctx_.runtime.clock())));
  hours_->changeText(plain(hms.hours));
  minutes_->changeText(plain(hms.minutes));
  seconds_->changeText(plain(std::floor(hms.seconds)));
  visit_->after(kCountdownUpdateMs, [this] { update(); });
}

void CountdownScene::close() {
  if (ctx_.newDayDue()) return;
  ctx_.runtime.scenes().gotoScene("sceneResults2", {{"ad", false}});
}

std::shared_ptr<platform::ImageSheet> CountdownScene::logo() {
  if (logoTried_) return logoSheet_;
  logoTried_ = true;
  std::string error;
  auto loaded = ctx_.runtime.loadImageSheet("logo_trans", {}, false, &error);
  if (loaded && loaded->texture()) {
    // A loose image: one frame over the whole file.
    const int w = loaded->texture()->pixelWidth(), h = loaded->texture()->pixelHeight();
    logoSheet_ = std::make_shared<platform::ImageSheet>(loaded->texture(),
                                                        platform::SheetDescription{{{0, 0, w, h}}, w, h}, 1);
  }
  if (!logoSheet_) ctx_.dbug.wwprint("Countdown logo not loaded: " + error, shell::Channel::top);
  return logoSheet_;
}

void registerCountdownScene(const SceneContext& ctx) {
  platform::SceneManager& scenes = ctx.runtime.scenes();
  auto* held = scenes.has("sceneCountdown") ? scenes.scene("sceneCountdown") : nullptr;
  if (dynamic_cast<CountdownScene*>(held)) return;
  scenes.registerScene("sceneCountdown", std::make_shared<CountdownScene>(ctx));
}

}  // namespace tr::scenes
