// The runtime tests' headless engine: on the virtual clock, 32 x 48 units at 2 pixels a unit.
#pragma once

#include <filesystem>

#include "platform/runtime.hpp"

namespace tr::platform::testing {

// Its folders below `dir`. Set one by one: GCC 12 takes a defaulted member of a designated
// initialiser for uninitialised.
inline RuntimeOptions headlessOptions(const std::filesystem::path& dir) {
  RuntimeOptions ro;
  ro.clock = Clock::makeVirtual(1'700'000'000);
  ro.area = letterbox(32, 48, 64, 96);
  ro.documentsDir = (dir / "docs").string();
  ro.assetsDir = dir.string();
  ro.renderEveryFrame = false;
  return ro;
}

}  // namespace tr::platform::testing
