#include "app/launch.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>

#include "shell/config.hpp"

namespace tr::app {

namespace {

// $XDG_STATE_HOME/tessarune: what the desktop keeps of the program itself (the window), apart from
// the player's stores.
std::string defaultStateDir() {
  namespace fs = std::filesystem;
  const char* xdg = std::getenv("XDG_STATE_HOME");
  if (xdg && *xdg && fs::path(xdg).is_absolute()) return (fs::path(xdg) / "tessarune").string();
  const char* home = std::getenv("HOME");
  if (home && *home) return (fs::path(home) / ".local" / "state" / "tessarune").string();
  return {};
}

}  // namespace

std::unique_ptr<platform::Runtime> makeRuntime(const AppOptions& o, std::string* error) {
  auto fail = [&](const std::string& message) -> std::unique_ptr<platform::Runtime> {
    if (error) *error = message;
    return nullptr;
  };
  platform::RuntimeOptions ro;
  ro.documentsDir = o.dataDir.value_or(platform::Files::defaultDocumentsDir());
  ro.assetsDir = o.assetsDir.value_or(TESSARUNE_ASSET_DIR);
  // The backend keeps the window size there, before the Runtime exists.
  // A data folder that cannot be made is no reason not to play: the game runs without keeping
  // anything and says so on screen (GameSetup::start).
  if (!platform::Files(ro.documentsDir, ro.assetsDir).ensureDocumentsDir())
    std::fprintf(stderr, "tessarune: cannot create the data folder %s: nothing will be kept\n",
                 ro.documentsDir.c_str());
  if (!std::filesystem::is_directory(ro.assetsDir)) return fail("no assets folder at " + ro.assetsDir);

#ifdef __EMSCRIPTEN__
  // The page's ?clock: a virtual clock from that moment, which the page moves on with real time.
  const bool virtualClock = o.clockEpochSeconds.has_value();
#else
  const bool virtualClock = o.headless || o.script.has_value();
#endif
  ro.clock = virtualClock ? platform::Clock::makeVirtual(
                                o.clockEpochSeconds.value_or(static_cast<double>(std::time(nullptr))))
                          : platform::Clock::real();
  const auto content = shell::config::contentArea(o.screenWidth, o.screenHeight);
  ro.area = platform::letterbox(content.width, content.height, o.screenWidth, o.screenHeight);
  // A resized window is laid out for its new shape, no wider than 3:4 (a tablet held upright): the
  // game lays itself out for upright screens, and a wider window shows it in a column of its middle.
  ro.contentRule = [](int w, int h) {
    const int column = std::min(w, h * 3 / 4);
    const auto c = shell::config::contentArea(column, h);
    return platform::ContentSize{static_cast<double>(c.width), static_cast<double>(c.height), column, h};
  };
  ro.device.platformName = o.platform;
  ro.device.screenPixelWidth = o.screenWidth;
  ro.device.screenPixelHeight = o.screenHeight;
  ro.device.safeArea = {o.insetTop, o.insetLeft, o.insetBottom, o.insetRight};
  ro.device.utcOffsetSeconds = o.utcOffsetSeconds;
  if (o.deviceId) ro.device.identifier = *o.deviceId;  // else the Runtime's stored one
  ro.renderEveryFrame = !o.headless;

  platform::BackendOptions bo;
  bo.pixelWidth = o.screenWidth;
  bo.pixelHeight = o.screenHeight;
  bo.softwareRenderer = o.softwareRenderer;
  bo.acceleratedOnSoftwareGl = o.accelerated;
  bo.fitToDisplay = true;  // a phone is taller than most desktop screens
  // A run on a data folder of its own (--data-dir) keeps its window there too.
  const std::string stateDir = o.dataDir ? ro.documentsDir : defaultStateDir();
  std::error_code ec;
  if (!stateDir.empty()) std::filesystem::create_directories(stateDir, ec);
  if (!stateDir.empty() && !ec) bo.windowSizeFile = stateDir + "/window";
  bo.iconFile = ro.assetsDir + "/app_icon.png";
  bo.minimumContentWidth = static_cast<int>(std::ceil(content.width));
  bo.minimumContentHeight = static_cast<int>(std::ceil(content.height));
  bo.title = shell::config::kAppName;
  std::string backendError;
#ifdef __EMSCRIPTEN__
  bo.fitToDisplay = false;  // the page sizes the canvas
  bo.windowSizeFile.clear();
  if (o.headless) return fail("a browser build has no headless mode");
  auto backend = platform::makeSdlBackend(bo, &backendError);
#else
  auto backend = o.headless ? platform::makeHeadlessBackend(bo, &backendError)
                            : platform::makeSdlBackend(bo, &backendError);
#endif
  if (!backend) return fail("cannot start the display: " + backendError);
  return std::make_unique<platform::Runtime>(std::move(ro), std::move(backend), platform::makeHttp());
}

}  // namespace tr::app
