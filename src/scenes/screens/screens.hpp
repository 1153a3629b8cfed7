// Registers the screens that follow the game, and the popup overlay.
#pragma once

#include <functional>
#include <memory>

namespace tr::platform {
class Runtime;
class SharePopup;
class SocialSdk;
class StorePopup;
}  // namespace tr::platform

namespace tr::scenes {

struct SceneContext;

// The outside components the results scene hands work to; any may be absent (then its row does
// nothing, and the share button is greyed).
struct ScreenServices {
  std::shared_ptr<platform::SharePopup> share;
  std::shared_ptr<platform::SocialSdk> social;
  std::shared_ptr<platform::StorePopup> store;
  // The push-notification step, run 2000 ms after each results visit appears with its `ft`.
  std::function<void(bool ft)> pushStep;
};

// `popup`, `sceneResults2`, `sceneYesterday`, `sceneCountdown`, `sceneStats` (once each).
void registerScreens(const SceneContext& ctx, ScreenServices services = {});

}  // namespace tr::scenes
