// The freshness check (utils.updateServerCheck), called by the freshness loop every tick once its
// back-off has run down: while the puzzle held is not today's it asks "zq_check_current" whether
// the new puzzle is out, and when it is, opens `sceneLoading` 100 ms later to download it.
#pragma once

#include <string>

#include "platform/http.hpp"
#include "server/protocol.hpp"

namespace tr::platform {
class Clock;
class SceneManager;
}  // namespace tr::platform

namespace tr::server {

inline constexpr double kOpenLoadingDelayMs = 100;

// True when it sent a request; false, sending nothing, while the puzzle held (the api's records)
// is today's by the clock. `sceneLoading` opens on `scenes`.
bool updateServerCheck(const ServerApi& api, const platform::Clock& clock, platform::SceneManager& scenes);

// Whether an answer to the check says a newer puzzle is out: an envelope with head and tail
// exactly "OK" (the tail not trimmed) around a body whose `status` is 1.
bool newPuzzleIsOut(const platform::HttpResult& result);

}  // namespace tr::server
