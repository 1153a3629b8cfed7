#include "scenes/screens/advert_step.hpp"

#include <cmath>

#include "platform/adverts.hpp"
#include "shell/network.hpp"

namespace tr::scenes {

std::string resultsPlacementId(const SceneContext& ctx) {
  return shell::getPlatform(ctx.runtime.device().platformName) == "apple" ? ctx.constants.IOS_AD_ID
                                                                          : ctx.constants.GOOGLE_AD_ID;
}

bool countsAsGame(const nlohmann::json& params) {
  auto it = params.is_object() ? params.find("ad") : params.end();
  return !(params.is_object() && it != params.end() && it->is_boolean() && !it->get<bool>());
}

int gamesPlayed(const SceneContext& ctx) {
  if (!ctx.globals.settingsStore) return 0;
  const auto stored = ctx.globals.settingsStore->sRead("gamesPlayed");
  if (!stored) return 0;
  double value = -1;
  if (stored->is_number()) {
    value = stored->get<double>();
  } else if (stored->is_string()) {
    const std::string& s = stored->get_ref<const std::string&>();
    if (!s.empty() && s.size() < 10 && s.find_first_not_of("0123456789") == std::string::npos)
      value = std::stod(s);
  }
  if (!std::isfinite(value) || value < 0 || value != std::floor(value) || value > 1e9) return 0;
  return static_cast<int>(value);
}

bool runAdvertStep(const SceneContext& ctx, const nlohmann::json& params) {
  if (!countsAsGame(params)) return false;
  const int count = gamesPlayed(ctx);
  if (ctx.globals.settingsStore) ctx.globals.settingsStore->sWrite("gamesPlayed", count + 1);
  if (count < kGamesBeforeAdverts) return false;
  const std::string placement = resultsPlacementId(ctx);
  if (!ctx.globals.adverts || !ctx.globals.adverts->isLoaded(placement)) return false;
  ctx.globals.adverts->show(ctx.constants.AD_TYPE, placement);
  return true;
}

}  // namespace tr::scenes
