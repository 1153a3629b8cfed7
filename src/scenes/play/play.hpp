// Registers the game scene, `sceneGame`.
#pragma once

namespace tr::platform {
class Runtime;
}

namespace tr::scenes {

void registerGameScene(platform::Runtime& runtime);

}  // namespace tr::scenes
