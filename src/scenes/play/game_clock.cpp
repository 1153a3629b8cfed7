#include "scenes/play/game_clock.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "ui/make_text.hpp"
#include "ui/text_renderer.hpp"
#include "ui/text_styles.hpp"

namespace tr::scenes {

namespace {

constexpr std::int64_t kSecondsPerMinute = 60;
constexpr std::int64_t kLastMinute = 59;

std::int64_t nowSeconds(const SceneContext& ctx) {
  return static_cast<std::int64_t>(std::floor(ctx.runtime.clock().epochSeconds()));
}

// The puzzle's `id` as the stores key it; absent without a puzzle.
std::optional<std::string> puzzleKey(const shell::Globals& globals) {
  if (!globals.puzzle) return std::nullopt;
  return std::to_string(globals.puzzle->id);
}

// A stored start moment: a number, or (after a restart) its decimal text. Anything else,
// including a value too large for whole seconds, is no start moment at all.
std::optional<std::int64_t> startMoment(const platform::Json& value) {
  double seconds = 0;
  if (value.is_number()) {
    seconds = value.get<double>();
  } else if (value.is_string()) {
    const std::string& text = value.get_ref<const std::string&>();
    if (text.empty()) return std::nullopt;
    char* end = nullptr;
    seconds = std::strtod(text.c_str(), &end);
    if (end != text.c_str() + text.size()) return std::nullopt;
  } else {
    return std::nullopt;
  }
  if (!std::isfinite(seconds) || std::fabs(seconds) > 1e15) return std::nullopt;
  return static_cast<std::int64_t>(std::floor(seconds));
}

class GameClockImpl final : public GameClock {
 public:
  GameClockImpl(const SceneContext& ctx, platform::Scope& scope, platform::Group& group) : ctx_(ctx) {
    const double b = ctx.constants.BAR_BUTTON_SIZE, bb = ctx.constants.BAR_BOTTOM_SPACER_SIZE;
    text_ = ctx.own(scope, ui::makeText(ctx.texts(), ui::SmallYellowHead, ctx.width() / 2,
                                        ctx.height() - (bb + b / 2), "00:00", ui::HOrigin::CENTER,
                                        ui::VOrigin::CENTER, ui::LineAlign::LEFT, ctx.width()));
    group.insert(text_);
  }
  ~GameClockImpl() override { cleanup(); }

  void start() override { startWith(nowSeconds(ctx_)); }

  void startWith(std::int64_t epochSeconds) override {
    started_ = epochSeconds;
    run_ = true;
    update();
    visible();
  }

  void update() override {
    if (!run_ || !text_) return;
    if (auto key = puzzleKey(ctx_.globals);
        key && ctx_.globals.didComplete && ctx_.globals.didComplete->sRead(*key)) {
      show("--:--");
      return;
    }
    // A device clock set back before the start would give a negative time: show none passed.
    const std::int64_t elapsed = std::max<std::int64_t>(0, nowSeconds(ctx_) - started_);
    minutes_ = elapsed / kSecondsPerMinute;
    seconds_ = elapsed - kSecondsPerMinute * minutes_;
    if (minutes_ > kLastMinute) {
      show("59:59");
      return;
    }
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%02d:%02d", static_cast<int>(minutes_), static_cast<int>(seconds_));
    show(buffer);
  }

  void visible() override {
    if (text_) text_->alpha = 1;
  }
  void invisible() override {
    if (text_) text_->alpha = 0;
  }

  void cleanup() override {
    if (!text_) return;
    // Held by nothing else, the text is gone with its glyphs; the scope then finds nothing to delete.
    text_->removeSelf();
    text_.reset();
    run_ = false;
  }

  std::string shown() const override { return text_ ? text_->text() : std::string(); }
  std::shared_ptr<ui::BitmapText> text() const override { return text_; }

 private:
  // Five characters every time, so the glyphs swap in place and the text never shifts.
  void show(const std::string& five) { text_->updateGlyphs(five); }

  SceneContext ctx_;
  std::shared_ptr<ui::BitmapText> text_;
  std::int64_t started_ = 0;
  bool run_ = false;
  std::int64_t minutes_ = 0, seconds_ = 0;
};

}  // namespace

std::unique_ptr<GameClock> makeGameClock(const SceneContext& ctx, platform::Scope& scope,
                                         platform::Group& group) {
  return std::make_unique<GameClockImpl>(ctx, scope, group);
}

void startGameClockForPuzzle(const SceneContext& ctx, GameClock& clock, std::int64_t puzzleId) {
  const std::string key = std::to_string(puzzleId);
  auto& memory = ctx.globals.timerMemory;
  if (memory) {
    if (auto stored = memory->sRead(key)) {
      if (auto moment = startMoment(*stored)) {
        clock.startWith(*moment);
        return;
      }
    }
  }
  const std::int64_t now = nowSeconds(ctx);
  if (memory) {
    memory->clear();
    memory->sWrite(key, now);
  }
  clock.startWith(now);
}

}  // namespace tr::scenes
