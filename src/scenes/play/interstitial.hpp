// Advert preparation at each show of the game scene: the first show initialises the advert
// client, later ones load an interstitial, and the client's errors are retried by their codes.
#pragma once

#include <string>

#include "platform/adverts.hpp"
#include "scenes/screens/scene_context.hpp"

namespace tr::scenes {

inline constexpr double kAdvertRetryShortMs = 30000;
inline constexpr double kAdvertRetryLongMs = 1860000;

// IOS_AD_ID when `getPlatform` is "apple", GOOGLE_AD_ID otherwise.
std::string advertPlacementId(const SceneContext& ctx);

// The show step; does nothing without an advert client in the shared wiring.
void prepareInterstitial(const SceneContext& ctx);

}  // namespace tr::scenes
