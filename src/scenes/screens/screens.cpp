#include "scenes/screens/screens.hpp"

#include "platform/runtime.hpp"
#include "scenes/screens/countdown_scene.hpp"
#include "scenes/screens/popup.hpp"
#include "scenes/screens/results_scene.hpp"
#include "scenes/screens/stats_scene.hpp"
#include "scenes/screens/yesterday_scene.hpp"

namespace tr::scenes {

void registerScreens(const SceneContext& ctx, ScreenServices services) {
  platform::Runtime& runtime = ctx.runtime;
  registerPopup(ctx);
  if (!services.pushStep) {
    // The game's set-up hands in the push step; tests that do not want it get nothing.
    services.pushStep = [](bool /*ft*/) {};
  }
  if (!runtime.scenes().has("sceneResults2"))
    runtime.scenes().registerScene("sceneResults2", std::make_shared<ResultsScene>(ctx, std::move(services)));
  if (!runtime.scenes().has("sceneYesterday"))
    runtime.scenes().registerScene("sceneYesterday", std::make_shared<YesterdayScene>(ctx));
  registerCountdownScene(ctx);
  registerStatsScene(ctx);
}

}  // namespace tr::scenes
