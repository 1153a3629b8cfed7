#include "scenes/screens/how_to_play.hpp"

#include "scenes/screens/popup.hpp"
#include "shell/store.hpp"

namespace tr::scenes {

bool howToPlayDue(const SceneContext& ctx) {
  auto& store = ctx.globals.settingsStore;
  if (!store) return false;
  const auto seen = store->sRead(kHowToPlayKey);
  if (seen) return shell::storeValueText(*seen) == "0";
  if (!ctx.settings.howToPlayCard) return false;
  if (store->sRead("gamesPlayed")) {
    store->sWrite(kHowToPlayKey, 1);  // played before the card existed
    return false;
  }
  return true;
}

void showHowToPlay(const SceneContext& ctx, std::function<void()> then) {
  shell::Globals* globals = &ctx.globals;
  makeTextPopup(ctx.runtime, kHowToPlayTitle, kHowToPlayText, [globals, then = std::move(then)] {
    if (globals->settingsStore) globals->settingsStore->sWrite(kHowToPlayKey, 1);
    if (then) then();
  });
}

void showHowToPlayAgain(const SceneContext& ctx) {
  makeTextPopup(ctx.runtime, kHowToPlayTitle, kHowToPlayText);
}

}  // namespace tr::scenes
