// The game clock in the middle of the bottom bar: minutes and seconds since the puzzle was first
// shown on this device (the start moment is kept in `timerMemory`), "59:59" from an hour on,
// "--:--" once today's puzzle is solved. Hidden while the rack is full.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/display.hpp"
#include "platform/scope.hpp"
#include "scenes/screens/scene_context.hpp"
#include "ui/bitmap_text.hpp"

namespace tr::scenes {

class GameClock {
 public:
  virtual ~GameClock() = default;
  virtual void start() = 0;                               // counts from now
  virtual void startWith(std::int64_t epochSeconds) = 0;  // counts from that moment
  virtual void update() = 0;                              // recomputes and redraws
  virtual void visible() = 0;
  virtual void invisible() = 0;
  virtual void cleanup() = 0;             // takes the text off and lets it go
  virtual std::string shown() const = 0;  // the five characters on show
  virtual std::shared_ptr<ui::BitmapText> text() const = 0;
};

// `makeGameClock` (group): the text "00:00" centred on the bar's middle point, deleted from the
// renderer when `scope` ends (if not let go before).
std::unique_ptr<GameClock> makeGameClock(const SceneContext& ctx, platform::Scope& scope,
                                         platform::Group& group);

// The show step: continues from the start moment kept under the puzzle's id, or writes now as
// the start moment (the store emptied first) and starts.
void startGameClockForPuzzle(const SceneContext& ctx, GameClock& clock, std::int64_t puzzleId);

}  // namespace tr::scenes
