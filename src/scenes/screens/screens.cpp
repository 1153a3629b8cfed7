#include "scenes/screens/screens.hpp"

#include "platform/runtime.hpp"
#include "scenes/screens/countdown_scene.hpp"
#include "scenes/screens/popup.hpp"
#include "scenes/screens/push_registration.hpp"
#include "scenes/screens/results_scene.hpp"
#include "scenes/screens/yesterday_scene.hpp"

namespace tr::scenes {

void registerScreens(platform::Runtime& runtime, ScreenServices services) {
  registerPopup(runtime);
  registerCountdownScene(runtime);
  const SceneContext ctx = sceneContext(runtime);
  // The push step the results scene runs 2000 ms after each visit; a caller may plug in another.
  if (!services.pushStep) services.pushStep = [ctx](bool ft) { runPushStep(ctx, ft); };
  if (!runtime.scenes().has("sceneResults2"))
    runtime.scenes().registerScene("sceneResults2", std::make_shared<ResultsScene>(ctx, std::move(services)));
  if (!runtime.scenes().has("sceneYesterday"))
    runtime.scenes().registerScene("sceneYesterday", std::make_shared<YesterdayScene>(ctx));
}

}  // namespace tr::scenes
