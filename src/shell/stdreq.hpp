// `stdReq`: how every module reaches the shared modules: `constants`, `globals`, `dbug`.
//
// `utils` holds no data, so it is no member here: its operations are free functions. A reader
// looking for `utils.X` finds the server requests and the answer envelope in tr::server
// (server/protocol.hpp and the requests beside it), the day and network checks in tr::shell
// (shell/day.hpp, shell/network.hpp), and the widgets and formatting in tr::ui.
#pragma once

#include "shell/constants.hpp"
#include "shell/dbug.hpp"
#include "shell/globals.hpp"

namespace tr::platform {
class Runtime;
}

namespace tr::shell {

struct StdReq {
  const Constants& constants;
  const Settings& settings;  // the deployment the constants were made from
  Globals& globals;
  Dbug& dbug;
};

// Stops with "constants not loaded" before loadConstants has run.
StdReq stdReq();
bool constantsLoaded();

// Sets globals.runtime and the debug channels' clock (start-up; tests may pass their own).
void attachRuntime(platform::Runtime* runtime);

// The Runtime start-up attached; stops with "no runtime attached" when there is none.
platform::Runtime& runtime();

// Empties globals, unloads the constants and resets the debug channels (tests, and a second
// start-up in one process).
void resetShared();

}  // namespace tr::shell
