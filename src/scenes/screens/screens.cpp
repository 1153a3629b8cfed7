#include "scenes/screens/screens.hpp"

#include "platform/runtime.hpp"
#include "scenes/screens/popup.hpp"
#include "scenes/screens/results_scene.hpp"
#include "scenes/screens/stand_in_screen.hpp"
#include "scenes/screens/yesterday_scene.hpp"

namespace tr::scenes {

void registerScreens(platform::Runtime& runtime, ScreenServices services) {
  registerPopup(runtime);
  if (!services.pushStep) {
    // PUSH STEP HOOK: the push-notification registration (runPushStep(runtime, ft)) plugs in
    // here; until it lands the results scene's delayed call does nothing.
    services.pushStep = [](bool /*ft*/) {};
  }
  const SceneContext ctx = sceneContext(runtime);
  if (!runtime.scenes().has("sceneResults2"))
    runtime.scenes().registerScene("sceneResults2", std::make_shared<ResultsScene>(ctx, std::move(services)));
  if (!runtime.scenes().has("sceneYesterday"))
    runtime.scenes().registerScene("sceneYesterday", std::make_shared<YesterdayScene>(ctx));
  // A stand-in until the countdown is built: it holds the name so a game can be played through.
  registerStandInScreen(runtime, "sceneCountdown", "COUNTDOWN", "sceneResults2");
}

}  // namespace tr::scenes
