// A headless Runtime on a virtual clock with its documents folder in a fresh temporary folder.
#pragma once

#include <memory>
#include <string>

#include "platform/runtime.hpp"
#include "support/temp_dir.hpp"

namespace tr::testing {

constexpr double kLaunchEpoch = 1'752'550'200;  // 2025-07-15 03:30:00 UTC

inline std::unique_ptr<platform::Runtime> makeHeadlessRuntime(const std::string& documentsDir,
                                                              const std::string& assetsDir) {
  platform::RuntimeOptions ro;
  ro.clock = platform::Clock::makeVirtual(kLaunchEpoch);
  ro.area = platform::letterbox(270, 480, 540, 960);
  ro.device.identifier = "device-1";
  ro.documentsDir = documentsDir;
  ro.assetsDir = assetsDir;
  ro.renderEveryFrame = false;
  return platform::makeHeadlessRuntime(std::move(ro));
}

// Runs loop passes until no request is in flight (network completions need real time).
inline bool settle(platform::Runtime& rt, double maxMs = 5000) { return rt.settle(maxMs); }

}  // namespace tr::testing
