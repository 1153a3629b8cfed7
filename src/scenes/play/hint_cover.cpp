#include "scenes/play/hint_cover.hpp"

#include <algorithm>

#include "scenes/play/sound_play.hpp"

namespace tr::scenes {

namespace {

constexpr double kCoverAlpha = 0.5;
constexpr double kTickVolume = 0.2;   // sonar1, each step
constexpr double kReadyVolume = 0.3;  // sonar2, when the hint is ready

// The polygon drawn at the absolute positions of its vertices: the shape centres its vertices on
// (x, y) by their bounding box, so (x, y) is that box's centre.
std::shared_ptr<platform::PolygonShape> coverShape(std::vector<platform::Point> vertices) {
  platform::Bounds box = platform::Bounds::none();
  for (const platform::Point& p : vertices) box = box.united({p.x, p.y, p.x, p.y});
  auto shape = std::make_shared<platform::PolygonShape>(std::move(vertices));
  shape->fill = {0, 0, 0, 1};
  shape->alpha = kCoverAlpha;
  shape->x = (box.xMin + box.xMax) / 2;
  shape->y = (box.yMin + box.yMax) / 2;
  shape->name = "hintCover";
  return shape;
}

class HintCoverImpl final : public HintCover {
 public:
  HintCoverImpl(const SceneContext& ctx, platform::Scope& scope, platform::Group& group,
                const ui::ButtonPosition& button)
      : ctx_(ctx), scope_(scope), group_(group), groupAlive_(group.weak_from_this()), button_(button) {}
  ~HintCoverImpl() override { stop(); }

  void start() override {
    stop();
    percentage_ = kHintSteps;
    step();
  }

  void stop() override {
    if (pending_) scope_.cancel(pending_);
    pending_ = 0;
  }

  void cleanup() override {
    stop();
    removeCover();
  }

  int percentage() const override { return percentage_; }
  std::shared_ptr<platform::PolygonShape> cover() const override { return cover_; }

 private:
  void step() {
    pending_ = 0;
    if (percentage_ <= 0) {
      ctx_.globals.hintReady = true;
      removeCover();
      playSound(ctx_, shell::SoundId::sonar2, kReadyVolume);
      return;
    }
    if (percentage_ < kHintSteps) playSound(ctx_, shell::SoundId::sonar1, kTickVolume);
    auto next = coverShape(hintCoverPolygon(button_, percentage_));
    if (!groupAlive_.expired()) {
      // The new cover takes the old one's place in the drawing order, under anything added since.
      const auto& kids = group_.children();
      auto at = cover_ ? std::find(kids.begin(), kids.end(), cover_) : kids.end();
      if (at != kids.end()) {
        group_.insert(static_cast<std::size_t>(at - kids.begin()), next);
      } else {
        group_.insert(next);
      }
    }
    removeCover();
    cover_ = std::move(next);
    --percentage_;
    pending_ = scope_.after(kHintStepMs, [this] { step(); });
  }

  void removeCover() {
    if (cover_) cover_->removeSelf();
    cover_.reset();
  }

  SceneContext ctx_;
  platform::Scope& scope_;
  platform::Group& group_;
  std::weak_ptr<platform::DisplayObject> groupAlive_;  // the view may go before the cover
  ui::ButtonPosition button_;
  int percentage_ = kHintSteps;
  std::shared_ptr<platform::PolygonShape> cover_;
  platform::TimerId pending_ = 0;
};

}  // namespace

std::unique_ptr<HintCover> makeHintCover(const SceneContext& ctx, platform::Scope& scope,
                                         platform::Group& group, const ui::ButtonPosition& button) {
  return std::make_unique<HintCoverImpl>(ctx, scope, group, button);
}

}  // namespace tr::scenes
