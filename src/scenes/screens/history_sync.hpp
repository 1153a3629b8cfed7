// Keeps the player's history in step with the three stores: the day whose puzzle was opened
// ("timerMemory") is a day started, the day whose answer was accepted ("didComplete") a day
// solved, with the time the results record gives (`timeComplete`) or else the game clock's time
// (from the opening to the answer, which rewrote "didComplete" and its `CREATED`). Run where the
// answer's results arrive, at every loading screen (before a new puzzle replaces the old one's
// entries) and when the statistics open.
#pragma once

#include <cstdint>
#include <optional>

#include "scenes/screens/scene_context.hpp"

namespace tr::scenes {

// The history of this process, opened from the documents folder on first use.
shell::History& playerHistory(const SceneContext& ctx);
void syncHistory(const SceneContext& ctx);
// The hint of the puzzle held was opened.
void noteHintOpened(const SceneContext& ctx);

// A stored number, or its decimal text after a restart.
std::optional<std::int64_t> storedWholeNumber(const platform::Json& value);

}  // namespace tr::scenes
