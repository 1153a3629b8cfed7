// Start-up: the steps that run once when the game launches, in their fixed order. The steps that
// belong to later modules (text styles, image sheets, the freshness check, the loading scene) are
// hooks those modules fill; an empty hook is skipped.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>

#include "platform/events.hpp"
#include "platform/http.hpp"
#include "shell/dbug.hpp"
#include "shell/freshness.hpp"
#include "shell/globals.hpp"
#include "shell/network.hpp"
#include "shell/services.hpp"
#include "shell/settings.hpp"

namespace tr::platform {
class Runtime;
}

namespace tr::shell {

// The nine sounds: key in `Sounds` and asset path.
struct SoundAsset {
  const char* key;
  const char* path;  // under the assets folder
};
inline constexpr std::array<SoundAsset, 9> kSoundAssets{{
    {"button", "nav_sounds/button.mp3"},
    {"wrongBuzzer", "nav_sounds/WrongBuzzer.wav"},
    {"rightBuzzer", "nav_sounds/RightBuzzer.wav"},
    {"countDown", "nav_sounds/CountDown.wav"},
    {"tileCollision", "nav_sounds/tileCollision.mp3"},
    {"tileBounce", "nav_sounds/tileBounce.mp3"},
    {"tileSnapIn", "nav_sounds/snapIn.mp3"},
    {"sonar1", "nav_sounds/sonar1.wav"},
    {"sonar2", "nav_sounds/sonar2.wav"},
}};

struct StartUpHooks {
  // Starts loading the artwork that the two steps below read, while the sounds and stores load.
  std::function<void(platform::Runtime&)> prefetchArtwork;
  // Creates `textRenderer` and registers the text styles (registerTextStyles).
  std::function<void(platform::Runtime&, Globals&)> registerTextStyles;
  // Creates the image-sheet registry into `gsi`.
  std::function<void(platform::Runtime&, Globals&)> createImageSheetRegistry;
  // The freshness check: true when it sent a request. Empty: never sends.
  std::function<bool()> updateServerCheck;
  // Registers the scenes and opens `sceneLoading`.
  std::function<void(platform::Runtime&)> openLoadingScene;
  // Platform services; empty ones get the desktop implementations.
  std::shared_ptr<AnalyticsClient> analytics;
  std::shared_ptr<PushClient> pushClient;
  std::function<bool()> isNetwork;  // a probe answering at once; empty: the real one, never blocking
  // Every call of the desktop push client and of the push record stand-in is told here.
  std::function<void(const std::string&)> serviceTrace;
  // Draws a caption of the desktop permission prompt (empty: captions that draw nothing).
  std::function<platform::DisplayHandle(const std::string&)> pushPromptLabel;
};

// What start-up leaves running; the app keeps it for the life of the process. Destroying it
// cancels the freshness loop and unsubscribes from the system events.
class Shell {
 public:
  Shell(platform::Runtime& runtime, std::shared_ptr<shell::PolledProbe> probe, FreshnessDeps deps);
  ~Shell();
  Shell(const Shell&) = delete;
  Shell& operator=(const Shell&) = delete;

  FreshnessLoop& freshness() { return freshness_; }
  // The resume poll's probe, when start-up made the real one (no isNetwork hook).
  shell::PolledProbe* networkProbe() const { return probe_.get(); }

 private:
  friend std::unique_ptr<Shell> startUp(platform::Runtime&, const Settings&, StartUpHooks);
  platform::Runtime& runtime_;
  std::shared_ptr<shell::PolledProbe> probe_;  // before the loop, which calls it
  FreshnessLoop freshness_;
  platform::ListenerId systemListener_ = 0;
  std::unique_ptr<platform::Http> pushRecordStandIn_;  // answers the start-up push record fetch
};

// Runs the start-up sequence against a Runtime whose documents and assets folders are set.
std::unique_ptr<Shell> startUp(platform::Runtime& runtime, const Settings& settings, StartUpHooks hooks);

// The desktop push client's options for the device the runtime stands in for: its prompt on the
// runtime's stage, modal over everything.
DesktopPushOptions desktopPushOptions(
    platform::Runtime& runtime, std::function<platform::DisplayHandle(const std::string&)> makeLabel = {},
    std::function<void(const std::string&)> trace = {});

// Loads the nine sounds; one that cannot be loaded is logged (channel `top`) and left out.
SoundMap loadSounds(platform::Audio& audio, const std::string& assetsDir, const Dbug& dbug);

// "System Memory usage: ... MB, Texture Memory usage: ... MB EFlisteners(n)".
std::string memoryReport(double systemMb, double textureMb, std::size_t frameListeners);

}  // namespace tr::shell
