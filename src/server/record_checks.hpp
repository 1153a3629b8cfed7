// The held puzzle's id as a request parameter. The records themselves, their checks and their typed
// forms live in the shell (shell/records.hpp), where the shared state holds them; the names below
// keep the server's callers reading them as before.
#pragma once

#include <optional>

#include "platform/json.hpp"
#include "server/protocol.hpp"
#include "shell/records.hpp"

namespace tr::server {

using shell::countField;
using shell::CountryEntry;
using shell::isCountryList;
using shell::isDayIdInRange;
using shell::isShowableResults;
using shell::isShowableYesterday;
using shell::isValidPuzzleRecord;
using shell::kMaxDayId;
using shell::kMinDayId;
using shell::kTimesKept;
using shell::lenientText;
using shell::Puzzle;
using shell::readPuzzle;
using shell::readResults;
using shell::readYesterday;
using shell::Results;
using shell::Solution;
using shell::Standings;
using shell::withoutNullFields;
using shell::Yesterday;

// `CURRENTID` for the puzzle held: its `id`, or -1 when no puzzle is held.
ParamValue currentIdParam(const std::optional<Puzzle>& puzzle);

}  // namespace tr::server
