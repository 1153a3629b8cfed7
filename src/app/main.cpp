// tessarune: the game in a window, or headless under the scripted driver.
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>

#include "app/command_line.hpp"
#include "app/driver.hpp"
#include "app/game_setup.hpp"
#include "platform/runtime.hpp"
#include "shell/config.hpp"

namespace {

using namespace tr;

int fail(const std::string& message, int code = 2) {
  std::cerr << "tessarune: " << message << '\n';
  return code;
}

}  // namespace

int main(int argc, char** argv) {
  const auto parsed = app::parseCommandLine(argc, argv);
  if (!parsed.error.empty()) return fail(parsed.error);
  const app::AppOptions& o = parsed.options;
  if (o.help) {
    std::cout << app::usageText();
    return 0;
  }

  const bool virtualClock = o.headless || o.script.has_value();
  std::ifstream scriptFile;
  std::istream* script = nullptr;
  if (o.script) {
    if (*o.script == "-") {
      script = &std::cin;
    } else {
      scriptFile.open(*o.script);
      if (!scriptFile) return fail("cannot read the script " + *o.script);
      script = &scriptFile;
    }
  }

  platform::RuntimeOptions ro;
  ro.documentsDir = o.dataDir.value_or(platform::Files::defaultDocumentsDir());
  ro.assetsDir = o.assetsDir.value_or(TESSARUNE_ASSET_DIR);
  {
    std::error_code ec;
    std::filesystem::create_directories(ro.documentsDir, ec);
    if (!std::filesystem::is_directory(ro.documentsDir)) return fail("cannot create the data folder " + ro.documentsDir);
  }
  if (!std::filesystem::is_directory(ro.assetsDir)) return fail("no assets folder at " + ro.assetsDir);

  ro.clock = virtualClock ? platform::Clock::makeVirtual(o.clockEpochSeconds.value_or(
                                static_cast<double>(std::time(nullptr))))
                          : platform::Clock::real();
  const auto content = shell::config::contentArea(o.screenWidth, o.screenHeight);
  ro.area = platform::letterbox(content.width, content.height, o.screenWidth, o.screenHeight);
  ro.device.platformName = o.platform;
  ro.device.screenPixelWidth = o.screenWidth;
  ro.device.screenPixelHeight = o.screenHeight;
  ro.device.safeArea = {o.insetTop, o.insetLeft, o.insetBottom, o.insetRight};
  ro.device.identifier = o.deviceId.value_or(platform::loadOrMakeDeviceId(ro.documentsDir + "/device_id"));
  ro.renderEveryFrame = !o.headless;

  platform::BackendOptions bo;
  bo.headless = o.headless;
  bo.pixelWidth = o.screenWidth;
  bo.pixelHeight = o.screenHeight;
  bo.softwareRenderer = o.softwareRenderer;
  std::string error;
  auto backend = platform::makeSdlBackend(bo, &error);
  if (!backend) return fail("cannot start the display: " + error, 1);

  platform::Runtime runtime(std::move(ro), std::move(backend), platform::makeHttp());
  app::Driver driver(runtime, std::cout);
  if (script) driver.attachTrace();

  app::GameSetup game(runtime, o);
  driver.onClockChanged = [&game] { game.clockChanged(); };
  if (!game.start(&error)) return fail(error, 1);

  if (script) {
    driver.runScript(*script);
  } else {
    runtime.runUntilQuit();
  }
  return 0;
}
