// The first-launch card: how the game is played, shown once over the loading screen before the
// game scene first opens (so it takes nothing from the clock), in the popup's text kind. The
// settings key "howToPlaySeen" remembers it: 1 once the player has closed it; 0 asks for it at
// the next loading screen. A player who already has counted games never gets it by itself, and
// neither does a run without `howToPlayCard` (headless or scripted), so driven runs on a fresh
// folder see the game as before.
#pragma once

#include <functional>
#include <string>

#include "scenes/screens/scene_context.hpp"

namespace tr::scenes {

inline const std::string kHowToPlayKey = "howToPlaySeen";
inline const std::string kHowToPlayTitle = "HOW TO PLAY";
inline const std::string kHowToPlayText =
    "DRAG, FLICK OR TAP THE SEVEN TILES INTO THE RACK TO MAKE A WORD, THEN PRESS PLAY.||"
    "A NEW ANAGRAM EVERY DAY AT MIDNIGHT UTC.||"
    "THE CLOCK RUNS FROM THE MOMENT THE PUZZLE IS FIRST SHOWN, EVEN WHEN THE GAME IS CLOSED.";

bool howToPlayDue(const SceneContext& ctx);
// The card; closing it marks it seen and then runs `then`.
void showHowToPlay(const SceneContext& ctx, std::function<void()> then);
// The same card again, from the statistics screen.
void showHowToPlayAgain(const SceneContext& ctx);

}  // namespace tr::scenes
