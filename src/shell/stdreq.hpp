// `stdReq`: how every module reaches the shared modules: `constants`, `globals`, `utils`, `dbug`.
//
// `utils` holds no data: its operations are free functions. A reader looking for `utils.X` finds
// the server client and clock arithmetic in tr::server (server/protocol.hpp, server/day.hpp,
// server/network.hpp, and the requests beside them) and the widgets and formatting in tr::ui.
#pragma once

#include "shell/constants.hpp"
#include "shell/dbug.hpp"
#include "shell/globals.hpp"

namespace tr::platform {
class Runtime;
}

namespace tr::shell {

struct Utils {};  // see above: utils.X is tr::server::X or tr::ui::X

struct StdReq {
  const Constants& constants;
  const Settings& settings;  // the deployment the constants were made from
  Globals& globals;
  const Utils& utils;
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
