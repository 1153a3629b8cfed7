// Registers the screens that follow the game, and the popup overlay.
#pragma once

namespace tr::platform {
class Runtime;
}

namespace tr::scenes {

// `popup`, `sceneResults2`, `sceneYesterday`, `sceneCountdown` (once each).
void registerScreens(platform::Runtime& runtime);

}  // namespace tr::scenes
