/*
 * Builds the play button as four objects sharing one centre (star, two images, an undrawn tap
 * plate) and moves them between hidden, shown and grey. Each timer and tween lives in work_, a
 * child scope that visible, invisible and grey replace through stop before starting their own, so
 * effects of two states do not overlap. Taps reach the action while the state is shown, and the
 * destructor cuts the plate's link to this object.
 */
#include "scenes/play/play_button.hpp"

#include <optional>

#include "ui/graphic_sheets.hpp"

namespace tr::scenes {

namespace {

constexpr double kStarRadius = 5;
constexpr double kStarGrownScale = 50;  // radius 250: a glow behind the rack and the tiles
constexpr double kStarGrowMs = 1000;
// Radius 0.1 from the base radius of 5: a point rather than a zero scale.
constexpr double kStarShrunkScale = 0.02;
constexpr double kStarShrinkMs = 500;
constexpr double kSeedLow = 70, kSeedHigh = 80;
constexpr double kSeedSweepMs = 5000;
constexpr double kPlateMargin = 20;  // the tap plate reaches past the images
constexpr double kGreyAlpha = 0.5;

class PlayButtonImpl final : public PlayButton {
 public:
  PlayButtonImpl(const SceneContext& ctx, platform::Scope& scope, platform::Group& group,
                 std::function<void()> action)
      : ctx_(ctx), scope_(scope), work_(std::in_place, scope), action_(std::move(action)) {
    const double b = ctx.constants.BAR_BUTTON_SIZE, bb = ctx.constants.BAR_BOTTOM_SPACER_SIZE;
    // Puts the lower edge of the images bb above the bottom of the screen: with height 1000, b 100
    // and bb 20, y is 930 and the images span 880 to 980.
    const double x = ctx.width() / 2, y = ctx.height() - (bb + b / 2);
    star_ = group.add<platform::CircleShape>(kStarRadius);
    star_->name = "playStar";
    image1_ = ctx.sheets().getImage("play1", 2 * b, b, &group);
    image2_ = ctx.sheets().getImage("play2", 2 * b, b, &group);
    // The margin is split between both sides, so the plate reaches 10 past the images on each
    // edge.
    plate_ = group.add<platform::RectShape>(2 * b + kPlateMargin, b + kPlateMargin);
    plate_->name = "playTapPlate";
    plate_->isVisible = false;
    plate_->onTap = [this](const platform::TapEvent&) {
      // Returning false leaves the tap unclaimed; a shown button claims it even when no action was
      // given.
      if (state_ != PlayButtonState::shown) return false;
      if (action_) action_();
      return true;
    };
    for (platform::DisplayObject* o : {static_cast<platform::DisplayObject*>(star_.get()),
                                       static_cast<platform::DisplayObject*>(image1_.get()),
                                       static_cast<platform::DisplayObject*>(image2_.get()),
                                       static_cast<platform::DisplayObject*>(plate_.get())}) {
      o->x = x;
      o->y = y;
    }
    ctx.dbug.wwprint(ctx.runtime.backend().supportsHighPrecisionShaders()
                         ? "This device supports advanced graphic effects"
                         : "This device DOES NOT support advanced graphic effects");
    start();
  }

  // The work ends first, because the frame timer and the seed sweep call back through this.
  ~PlayButtonImpl() override {
    work_.reset();
    // The view may outlive this record: its plate must not call back into it.
    plate_->onTap = nullptr;
    plate_->isHitTestable = false;
  }

  // Sets the looks and the state at once, without a tween. It leaves work_ alone, so a running
  // alternation has to be ended with stop beforehand.
  void start() override {
    state_ = PlayButtonState::hidden;
    plate_->isHitTestable = false;
    image1_->alpha = 0;
    image2_->alpha = 0;
    star_->alpha = 0;
  }

  // Stopping first also ends a shrink still under way, whose completion would otherwise clear the
  // sunbeam that startStar sets here.
  void visible() override {
    stop();
    state_ = PlayButtonState::shown;
    // The first image appears at once and the timer's first turn, 500 ms later, shows the second;
    // the 0 keeps the timer repeating until work_ is replaced.
    nextFrame_ = 1;
    showNextFrame();
    work_->after(
        kPlayFrameMs, [this] { showNextFrame(); }, 0);
    star_->alpha = 1;
    plate_->isHitTestable = true;
    startStar();
  }

  void invisible() override {
    stop();
    state_ = PlayButtonState::hidden;
    plate_->isHitTestable = false;
    image1_->alpha = 0;
    image2_->alpha = 0;
    shrinkStar();
  }

  // The star shrinks as in invisible, but the first image stays at half opacity to show a button
  // that cannot be tapped.
  void grey() override {
    stop();
    state_ = PlayButtonState::grey;
    plate_->isHitTestable = false;
    image1_->alpha = kGreyAlpha;
    image2_->alpha = 0;
    shrinkStar();
  }

  // Ends what the last state started; what comes next starts in a fresh child scope.
  void stop() override { work_.emplace(scope_); }

  PlayButtonState state() const override { return state_; }
  std::shared_ptr<platform::CircleShape> star() const override { return star_; }
  std::shared_ptr<platform::DisplayObject> tapPlate() const override { return plate_; }

 private:
  void showNextFrame() {
    image1_->alpha = nextFrame_ == 1 ? 1 : 0;
    image2_->alpha = nextFrame_ == 2 ? 1 : 0;
    nextFrame_ = nextFrame_ == 1 ? 2 : 1;
  }

  // The sunbeam is set before the sweep starts, since the sweep skips a star without one. The
  // growth runs from whatever scale the star has: 1 at the first show, 0.02 after a completed
  // shrink.
  void startStar() {
    const platform::Bounds box = star_->localBounds();
    star_->sunbeam = platform::SunbeamFill{0.5, 0.5, box.width() / box.height(), kSeedLow};
    sweepSeed(kSeedLow, kSeedHigh);
    work_->to(star_, {.xScale = kStarGrownScale, .yScale = kStarGrownScale}, {.timeMs = kStarGrowMs});
  }

  // 70 to 80 and back, 5 s each way, for as long as the button is shown.
  void sweepSeed(double from, double to) {
    std::weak_ptr<platform::CircleShape> weak = star_;
    work_->value(
        from, to,
        [weak](double seed) {
          if (auto star = weak.lock(); star && star->sunbeam) star->sunbeam->seed = seed;
        },
        {.timeMs = kSeedSweepMs, .onComplete = [this, from, to] { sweepSeed(to, from); }}, star_);
  }

  void shrinkStar() {
    std::weak_ptr<platform::CircleShape> weak = star_;
    work_->to(star_, {.alpha = 0, .xScale = kStarShrunkScale, .yScale = kStarShrunkScale},
              {.timeMs = kStarShrinkMs, .onComplete = [weak] {
                 if (auto star = weak.lock()) star->sunbeam.reset();  // a plain disc once gone
               }});
  }

  SceneContext ctx_;
  platform::Scope& scope_;
  // Optional so that stop can destroy the scope and build a new one in place.
  std::optional<platform::Scope> work_;  // what the present state started
  std::function<void()> action_;
  std::shared_ptr<platform::CircleShape> star_;
  std::shared_ptr<platform::Image> image1_, image2_;
  std::shared_ptr<platform::RectShape> plate_;
  PlayButtonState state_ = PlayButtonState::hidden;
  // The image that the next showNextFrame call shows, 1 or 2.
  int nextFrame_ = 1;
};

}  // namespace

std::unique_ptr<PlayButton> makePlayButton(const SceneContext& ctx, platform::Scope& scope,
                                           platform::Group& group, std::function<void()> action) {
  return std::make_unique<PlayButtonImpl>(ctx, scope, group, std::move(action));
}

}  // namespace tr::scenes
