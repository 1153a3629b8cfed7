// Today's puzzle download (utils.downloadAnagram): "zq_get_current" with up to three repeats, each
// outcome told to the player through a message function, the checked record decoded once into the
// records' `puzzle`, and `sceneGame` opened 200 ms after any answer whose body decodes.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/http.hpp"
#include "platform/json.hpp"
#include "platform/request_handle.hpp"
#include "platform/timers.hpp"
#include "server/protocol.hpp"

namespace tr::platform {
class SceneManager;
}

namespace tr::server {

inline constexpr double kFirstRequestDelayMs = 500;  // the loading screen waits this long first
inline constexpr double kNetworkRetryMs = 5000;
inline constexpr double kTailRetryMs = 2000;
inline constexpr double kOpenGameDelayMs = 200;
inline constexpr int kMaxDownloadRepeats = 3;

// What one completed request leads to.
struct AnagramOutcome {
  std::optional<std::string> message;    // shown to the player
  std::optional<double> retryAfterMs;    // another request after this wait
  std::optional<platform::Json> puzzle;  // a checked record with `status` 1: decoded into `puzzle`
  bool openGame = false;                 // `sceneGame` opens kOpenGameDelayMs later
  std::optional<std::string> debugLine;  // why an answer was refused (channel zq_get)
};

// The outcome table, for the request that brought `downloadCount` to its value.
AnagramOutcome judgeAnagramResponse(const platform::HttpResult& result, int downloadCount);

// One running download. It stops (no message, request or scene change) when cancelled or destroyed.
class AnagramDownload : public platform::Cancellable, public std::enable_shared_from_this<AnagramDownload> {
 public:
  using ShowMessage = std::function<void(const std::string&)>;

  AnagramDownload(ServerApi api, platform::SceneManager& scenes, ShowMessage showMessage);
  ~AnagramDownload() override;
  AnagramDownload(const AnagramDownload&) = delete;
  AnagramDownload& operator=(const AnagramDownload&) = delete;

  void start();  // `downloadCount` 0, first request now
  void cancel() override;
  bool running() const override { return pendingRequest_ != 0 || pendingTimer_ != 0; }

 private:
  void request();
  void completed(const platform::HttpResult& result);

  ServerApi api_;
  platform::SceneManager& scenes_;
  ShowMessage showMessage_;
  platform::RequestId pendingRequest_ = 0;
  platform::TimerId pendingTimer_ = 0;  // a repeat or the opening of the game
};

// Starts a download. The caller keeps the handle to cancel it (the loading scene does when it
// hides); dropping it cancels the download.
[[nodiscard]] platform::RequestHandle downloadAnagram(const ServerApi& api, platform::SceneManager& scenes,
                                                      AnagramDownload::ShowMessage showMessage);

}  // namespace tr::server
