#include "scenes/screens/screens.hpp"

#include "scenes/screens/countdown_scene.hpp"
#include "scenes/screens/popup.hpp"
#include "scenes/screens/stand_in_screen.hpp"

namespace tr::scenes {

void registerScreens(platform::Runtime& runtime, ScreenServices /*services*/) {
  registerPopup(runtime);
  registerCountdownScene(runtime);
  // Stand-ins until each screen is built: they hold the names so a game can be played through.
  registerStandInScreen(runtime, "sceneResults2", "RESULTS", "sceneCountdown");
  registerStandInScreen(runtime, "sceneYesterday", "YESTERDAY", "sceneResults2");
}

}  // namespace tr::scenes
