// Advert preparation at each show of the game scene: the first show initialises the advert
// client, later ones load an interstitial, and the client's errors are retried by their codes.
#pragma once

#include <functional>
#include <string>

#include "platform/adverts.hpp"
#include "scenes/screens/scene_context.hpp"

namespace tr::scenes {

inline constexpr double kAdvertRetryShortMs = 30000;   // codes 1001, 2001
inline constexpr double kAdvertRetryLongMs = 1860000;  // codes 1002, 2000: 31 minutes

// Where advert errors are written in every build, not only with `TEST`.
using DeviceLog = std::function<void(const std::string& line)>;
void writeDeviceLog(const std::string& line);  // the standard error stream

// IOS_AD_ID when `getPlatform` is "apple", GOOGLE_AD_ID otherwise.
std::string advertPlacementId(const SceneContext& ctx);

// The show step; does nothing without an advert client in the shared wiring.
void prepareInterstitial(const SceneContext& ctx, DeviceLog log = writeDeviceLog);

// The client's listener: the error-code table with its retries (plain delayed calls that outlive
// the scene), the load that follows the initialisation, and `AD_INIT`.
void onAdvertEvent(const SceneContext& ctx, const std::string& placementId, const DeviceLog& log,
                   const platform::AdvertEvent& event);

}  // namespace tr::scenes
