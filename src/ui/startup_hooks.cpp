#include "ui/startup_hooks.hpp"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/runtime.hpp"
#include "shell/stdreq.hpp"
#include "ui/graphic_sheets.hpp"
#include "ui/text_renderer.hpp"
#include "ui/text_styles.hpp"

namespace tr::ui {

namespace {

std::string imageSheetDir(const platform::Runtime& runtime) {
  return joinPath(runtime.files().assetsDir(), shell::stdReq().constants.IMAGE_SHEET_DIR);
}

}  // namespace

void prefetchArtwork(platform::Runtime& runtime) {
  // The same paths the text renderer and the registry load, so the decodes are found again.
  std::vector<std::string> glyphSheets;
  for (const TextStyleSpec& spec : textStyleSpecs()) {
    const std::string path =
        joinPath(runtime.files().assetsDir(), glyphSheetFile(shell::stdReq().constants.FONTS_DIR, spec));
    if (std::find(glyphSheets.begin(), glyphSheets.end(), path) == glyphSheets.end()) glyphSheets.push_back(path);
  }
  runtime.prefetchImageSheets(glyphSheets, false);
  std::vector<std::string> imageSheets;
  for (const SheetFile& sheet : GraphicSheets::gameSheets()) {
    if (!sheet.deferred) imageSheets.push_back(joinPath(imageSheetDir(runtime), sheet.file));
  }
  runtime.prefetchImageSheets(imageSheets, true);
}

void createTextRenderer(platform::Runtime& runtime, shell::Globals& globals) {
  const shell::Constants& c = shell::stdReq().constants;
  TextRendererOptions options;
  options.loader = runtimeLoader(runtime);
  options.assetsDir = runtime.files().assetsDir();
  options.stage = &runtime.stage();
  options.unscaledGlyphWidth = c.SOURCE_WIDTH;
  options.unscaledGlyphHeight = c.SOURCE_HEIGHT;
  globals.textRenderer = std::make_shared<TextRenderer>(std::move(options));
  registerTextStyles(*globals.textRenderer, runtime.area().actualWidth(), c.FONTS_DIR);
}

void createImageSheetRegistry(platform::Runtime& runtime, shell::Globals& globals) {
  shell::StdReq req = shell::stdReq();
  globals.gsi = GraphicSheets::create(runtimeLoader(runtime), imageSheetDir(runtime), &runtime.stage());
  for (const std::string& problem : globals.gsi->loadProblems())
    req.dbug.wwprint(problem, shell::Channel::top);
  // The flags are first shown after a game: once the game scene is up, decode them on a worker
  // thread, so the first flag shown does not wait for the file.
  if (!globals.gsi->deferredSheetPaths().empty()) {
    auto id = std::make_shared<platform::ListenerId>(0);
    std::weak_ptr<GraphicSheets> registry = globals.gsi;
    *id = runtime.frames().add([&runtime, id, registry](double) {
      if (runtime.scenes().currentSceneName() != "sceneGame") return;
      if (auto gsi = registry.lock()) runtime.prefetchImageSheets(gsi->deferredSheetPaths(), true);
      runtime.frames().remove(*id);
    });
  }
  if (req.dbug.enabled(shell::Channel::gsi)) {
    globals.gsi->onImage = [&dbug = req.dbug](const std::string& name, const std::string& key, int frame) {
      dbug.wwprint("image " + name + " from " + key + " frame " + std::to_string(frame), shell::Channel::gsi);
    };
  }
}

}  // namespace tr::ui
