#include "scenes/play/play_sound.hpp"

#include <memory>

namespace tr::scenes {

int playSoundAt(const SceneContext& ctx, const std::string& name, double volume,
                std::optional<double> durationMs) {
  if (!ctx.globals.Sounds) return 0;
  auto it = ctx.globals.Sounds->find(name);
  if (it == ctx.globals.Sounds->end()) return 0;
  platform::Audio& audio = ctx.runtime.audio();
  auto channel = std::make_shared<int>(0);
  platform::PlayOptions options;
  options.volume = volume;
  options.durationMs = durationMs;
  // Completions arrive from a later loop pass, when the channel number is known.
  options.onComplete = [&audio, channel](bool) {
    if (*channel > 0) audio.setVolume(*channel, 1);
  };
  *channel = audio.play(it->second, std::move(options));
  return *channel;
}

}  // namespace tr::scenes
