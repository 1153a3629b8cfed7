// The shell's parts of start-up, each a named call the game object makes in its own order: the
// layout the constants are made for, the memory report, the sounds, the player's stores, the
// analytics and push clients, the freshness loop with its network probe, and the fetch of this
// device's push record. Nothing here keeps state of its own apart from `Freshness`, which owns the
// loop that runs for the life of the game.
#pragma once

#include <array>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "platform/events.hpp"
#include "platform/http.hpp"
#include "shell/constants.hpp"
#include "shell/dbug.hpp"
#include "shell/freshness.hpp"
#include "shell/globals.hpp"
#include "shell/network.hpp"
#include "shell/services.hpp"
#include "shell/settings.hpp"
#include "shell/sounds.hpp"

namespace tr::platform {
class Runtime;
}

namespace tr::shell {

// The visible content size and the safe-area insets of the runtime's device: what the constants'
// layout is worked out for.
LayoutInputs layoutOf(const platform::Runtime& runtime);

// "System Memory usage: ... MB, Texture Memory usage: ... MB EFlisteners(n)".
std::string memoryReport(double systemMb, double textureMb, std::size_t frameListeners);
// Logs the process's report on the `top` channel (the platform reports no texture memory).
void logMemoryReport(platform::Runtime& runtime, const Dbug& dbug);

// The nine sounds, decoded on a worker thread while the rest of the start runs (they take tens of
// milliseconds). `take` waits for them and logs (channel `top`), on its own thread, the ones that
// could not be loaded, which are left out; nothing may play on `audio` meanwhile.
class SoundLoading {
 public:
  SoundLoading(platform::Audio& audio, std::string assetsDir);
  SoundSet take(const Dbug& dbug);

  struct Loaded {
    SoundSet sounds;
    std::vector<std::string> problems;  // what to log, in order
  };

 private:
  std::future<Loaded> loading_;
};

// Opens `settingsStore`, `timerMemory` and `didComplete` in the runtime's documents folder (made
// first when missing; when it cannot be made that is logged and the stores work as they can).
void openPlayerStores(Globals& globals, platform::Runtime& runtime, const Dbug& dbug);

// Initialises analytics (live, quiet, the deployment's tracking id); the game sends it nothing.
void startAnalytics(AnalyticsClient& analytics, const Settings& settings);

// The desktop push client for the device the runtime stands in for: its prompt on the runtime's
// stage, modal over everything, its identifier kept in the documents folder.
DesktopPushOptions desktopPushOptions(
    platform::Runtime& runtime, std::function<platform::DisplayHandle(const std::string&)> makeLabel = {},
    std::function<void(const std::string&)> trace = {});
std::shared_ptr<DesktopPushClient> makeDesktopPushClient(
    platform::Runtime& runtime, std::function<platform::DisplayHandle(const std::string&)> makeLabel = {},
    std::function<void(const std::string&)> trace = {});
// No automatic registration, the deployment's application and sender ids, delivered
// notifications cleared.
void startPushClient(PushClient& push, const Settings& settings);

// With a "pushID" stored, asks for this device's record (`pushPlayerRecord`): from the push
// service, or without one (the desktop) from an in-process stand-in, so a stored id never stands
// for an error on every launch. Returns the stand-in when one answers: the caller keeps it until
// the game ends.
std::unique_ptr<platform::Http> fetchPushPlayerRecord(platform::Runtime& runtime, const Settings& settings,
                                                      Globals& globals, const Dbug& dbug,
                                                      std::function<void(const std::string&)> trace = {});

// The freshness loop for the life of the game: started when made, following the system's suspend
// and resume. Its resume poll's probe never blocks the event thread (`isNetwork`, a probe that
// answers at once, is for tests; empty: the real one). Destroying it cancels the loop and
// unsubscribes from the system events.
class Freshness {
 public:
  Freshness(platform::Runtime& runtime, const Settings& settings, Globals& globals, const Dbug& dbug,
            std::function<bool()> updateServerCheck, std::function<bool()> isNetwork = {});
  ~Freshness();
  Freshness(const Freshness&) = delete;
  Freshness& operator=(const Freshness&) = delete;

  FreshnessLoop& loop() { return *loop_; }
  // The resume poll's probe, when the real one is used.
  PolledProbe* networkProbe() const { return probe_.get(); }

 private:
  platform::Runtime& runtime_;
  std::shared_ptr<PolledProbe> probe_;  // before the loop, which calls it
  std::unique_ptr<FreshnessLoop> loop_;
  platform::ListenerId systemListener_ = 0;
};

}  // namespace tr::shell
