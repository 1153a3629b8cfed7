// What a scene component is made with, and nothing more: a headless Runtime on a virtual clock with
// its documents folder in a fresh temporary folder, the deployment settings, the constants for its
// screen, the debug channels, the shared-state record, the server's API (no server behind it) and
// the scene context over them. The assets and the stores are loaded only when a test asks.
#pragma once

#include <memory>
#include <string>

#include "platform/runtime.hpp"
#include "scenes/screens/scene_context.hpp"
#include "server/protocol.hpp"
#include "shell/constants.hpp"
#include "shell/dbug.hpp"
#include "shell/globals.hpp"
#include "shell/settings.hpp"
#include "shell/startup.hpp"
#include "support/temp_dir.hpp"
#include "ui/artwork.hpp"

namespace tr::testing {

class SceneParts {
 public:
  explicit SceneParts(double startEpochSeconds,
                      platform::ContentArea area = platform::letterbox(270, 480, 540, 960))
      : rt_(makeRuntime(dir_, startEpochSeconds, area)),
        constants_(shell::makeConstants(settings_, shell::layoutOf(*rt_))),
        dbug_(constants_.TEST, rt_->clock()),
        api_(server::makeServerApi(*rt_, settings_, constants_, globals_, dbug_)),
        ctx_{*rt_, constants_, settings_, globals_, dbug_, api_} {}
  ~SceneParts() {
    globals_ = shell::Globals{};  // the renderer and the sheets before the engine they draw on
    rt_.reset();
  }
  SceneParts(const SceneParts&) = delete;
  SceneParts& operator=(const SceneParts&) = delete;

  void loadTextRenderer() { globals_.textRenderer = ui::makeTextRenderer(*rt_, constants_); }
  void loadImageSheets() { globals_.gsi = ui::makeImageSheets(*rt_, constants_, dbug_); }
  // The three stores, as start-up opens them (again: as a restart reads them back).
  void openStores() { shell::openPlayerStores(globals_, *rt_, dbug_); }

  platform::Runtime& rt() { return *rt_; }
  shell::Globals& globals() { return globals_; }
  const scenes::SceneContext& ctx() const { return ctx_; }

 private:
  static std::unique_ptr<platform::Runtime> makeRuntime(const TempDir& dir, double epochSeconds,
                                                        platform::ContentArea area) {
    platform::RuntimeOptions ro;
    ro.clock = platform::Clock::makeVirtual(epochSeconds);
    ro.area = area;
    ro.device.identifier = "device-1";
    ro.documentsDir = (dir.path() / "docs").string();
    ro.assetsDir = TESSARUNE_ASSET_DIR;
    ro.renderEveryFrame = false;
    return platform::makeHeadlessRuntime(std::move(ro));
  }

  TempDir dir_;
  std::unique_ptr<platform::Runtime> rt_;
  shell::Settings settings_;
  shell::Constants constants_;
  shell::Dbug dbug_;
  shell::Globals globals_;
  server::ServerApi api_;
  scenes::SceneContext ctx_;
};

}  // namespace tr::testing
