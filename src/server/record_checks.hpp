// The held puzzle's id as a request parameter. The records themselves, their checks and their typed
// forms live in the shell (shell/records.hpp), where the shared state holds them.
#pragma once

#include <optional>

#include "platform/json.hpp"
#include "server/protocol.hpp"
#include "shell/records.hpp"

namespace tr::server {

// `CURRENTID` for the puzzle held: its `id`, or -1 when no puzzle is held.
ParamValue currentIdParam(const std::optional<shell::Puzzle>& puzzle);

}  // namespace tr::server
