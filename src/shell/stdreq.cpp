// The process's shared modules: one record holding the constants, the debug channels and globals.
#include "shell/stdreq.hpp"

#include "platform/runtime.hpp"
#include "shell/fatal.hpp"

namespace tr::shell {

namespace {

struct Shared {
  std::optional<Constants> constants;
  std::optional<Settings> settings;
  Dbug dbug;
  Globals globals;
};

Shared& shared() {
  static Shared s;
  return s;
}

}  // namespace

StdReq stdReq() {
  Shared& s = shared();
  if (!s.constants) stopProgram("constants not loaded");
  return {*s.constants, *s.settings, s.globals, s.dbug};
}

bool constantsLoaded() { return shared().constants.has_value(); }

const Constants& loadConstants(const Settings& settings, const LayoutInputs& layout) {
  Shared& s = shared();
  s.settings.emplace(settings);
  s.constants.emplace(makeConstants(settings, layout));
  s.globals.SQUASH = s.constants->squash;
  s.dbug.test = s.constants->TEST;
  return *s.constants;
}

void attachRuntime(platform::Runtime* runtime) {
  Shared& s = shared();
  s.globals.runtime = runtime;
  s.dbug.clock = runtime ? &runtime->clock() : nullptr;
}

platform::Runtime& runtime() {
  platform::Runtime* rt = shared().globals.runtime;
  if (!rt) stopProgram("no runtime attached");
  return *rt;
}

void resetShared() {
  Shared& s = shared();
  s.constants.reset();
  s.settings.reset();
  s.globals = Globals{};
  s.dbug = Dbug{};
}

void wwprint(std::string_view message, std::optional<Channel> channel) {
  shared().dbug.wwprint(message, channel);
}

}  // namespace tr::shell
