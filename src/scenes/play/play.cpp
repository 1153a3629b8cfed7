/*
 * Defines registerGameScene with an empty body, so calling it changes nothing.
 */
#include "scenes/play/play.hpp"

#include "platform/runtime.hpp"

namespace tr::scenes {

void registerGameScene(platform::Runtime& /*runtime*/) {}

}  // namespace tr::scenes
