// `globals`, the game's shared-state record: today's records, the player's stores, the loaded
// assets and the counters of the running loops, every field absent until a module writes it. The
// game object owns the one record and hands it to what uses it (no module reaches for it). Below
// the table's fields sit the client services and the shared random generator.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>

#include "platform/audio.hpp"
#include "platform/json.hpp"
#include "platform/timers.hpp"
#include "shell/history.hpp"
#include "shell/records.hpp"
#include "shell/sounds.hpp"
#include "shell/store.hpp"

namespace tr::platform {
class AdvertClient;
}  // namespace tr::platform

namespace tr::ui {
class GraphicSheets;  // the image-sheet registry
class TextRenderer;   // the bitmap text renderer
}  // namespace tr::ui

namespace tr::shell {

class AnalyticsClient;
class PushClient;

struct Globals {
  std::optional<Puzzle> puzzle;                      // today's puzzle, decoded where it lands
  std::optional<Results> results;                    // how everybody did with today's puzzle
  std::optional<Yesterday> yesterday;                // how everybody did with yesterday's
  std::optional<platform::Json> CountryResultsList;  // completions by country
  std::optional<std::string> solution;               // the player's accepted word
  std::optional<Store> settingsStore;                // the three key-value stores
  std::optional<Store> timerMemory;
  std::optional<Store> didComplete;
  std::optional<History> history;                       // the player's own record, opened on first use
  std::shared_ptr<ui::GraphicSheets> gsi;               // absent: nullptr
  std::shared_ptr<ui::TextRenderer> textRenderer;       // absent: nullptr
  std::optional<SoundSet> Sounds;                       // a sound that failed to load is not in it
  std::optional<int> doNotCall;                         // back-off counter of the freshness loop
  std::optional<int> downloadCount;                     // attempts of the running download
  std::optional<platform::TimerId> updateServerTimer;   // the pending freshness tick
  std::optional<platform::TimerId> resumeNetworkCheck;  // the pending resume poll
  std::optional<platform::Json> pushPlayerRecord;       // the push service's record of this device
  std::optional<bool> AD_INIT;
  std::optional<bool> SQUASH;
  std::optional<bool> hintReady;
  std::optional<int> lastRecallChoice;  // tile-layout family drawn last, 1..5

  // Client services and the generator, set by start-up (not shared-state fields).
  std::shared_ptr<PushClient> pushClient;
  std::shared_ptr<AnalyticsClient> analytics;
  std::shared_ptr<platform::AdvertClient> adverts;  // the interstitial-advert client
  std::mt19937 rng{0};                              // seeded with the start-up time in whole seconds
};

}  // namespace tr::shell
