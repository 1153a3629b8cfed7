// The results download (utils.downloadResults): how everybody did with today's puzzle, from
// "zq_get_results" with one repeat, or the fallback record made from the puzzle record
// (makeDummyResults). Either way the records' `results` ends decoded once, with its solutions and
// `fromServer`, the definitions the puzzle's (fillDefinitions), and the callback comes 200 ms later.
#pragma once

#include <functional>

#include "platform/json.hpp"
#include "platform/request_handle.hpp"
#include "server/protocol.hpp"
#include "shell/records.hpp"

namespace tr::server {

inline constexpr double kResultsRetryMs = 1000;
inline constexpr double kResultsCallbackDelayMs = 200;

// Needs the network probe to pass and a held puzzle with an `id` and a `solution`; without the
// puzzle or the solution nothing is sent and `done` is never called. Dropping the handle stops the
// request, its repeat and the callback.
[[nodiscard]] platform::RequestHandle downloadResults(const ServerApi& api, std::function<void()> done);

// The fallback results record: {"solutions": [{"word": sN, "def": dN, "count": -1}, ...]} for each
// `s1`..`s6` of the puzzle record, in order.
platform::Json makeDummyResults(const std::optional<shell::Puzzle>& puzzle);
// Those solutions.
platform::Json puzzleSolutions(const std::optional<shell::Puzzle>& puzzle);

// The results record with each solution's `def` the puzzle's definition of that word (the first
// `s1`..`s6` equal to its `word`), or without it when the puzzle has no such answer.
platform::Json fillDefinitions(platform::Json results, const std::optional<shell::Puzzle>& puzzle);

}  // namespace tr::server
