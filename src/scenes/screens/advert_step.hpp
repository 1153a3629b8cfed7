// The results scene's advert step: every counted visit adds one to "gamesPlayed", and from the
// fifth on an interstitial is shown when the advert client has one loaded for the platform.
#pragma once

#include <string>

#include "platform/json.hpp"
#include "scenes/screens/scene_context.hpp"

namespace tr::scenes {

inline constexpr int kGamesBeforeAdverts = 4;

// IOS_AD_ID when `getPlatform` is "apple", GOOGLE_AD_ID otherwise (the game scene loads the same).
std::string resultsPlacementId(const SceneContext& ctx);
// A visit counts unless its parameters say `ad` false.
bool countsAsGame(const nlohmann::json& params);
// The stored count: a whole number of 0 or more (a number or its text), else 0.
int gamesPlayed(const SceneContext& ctx);
// Counts the visit and maybe shows the advert; true when one was shown.
bool runAdvertStep(const SceneContext& ctx, const nlohmann::json& params);

}  // namespace tr::scenes
