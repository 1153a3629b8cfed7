#include "ui/startup_hooks.hpp"

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/runtime.hpp"
#include "shell/stdreq.hpp"
#include "ui/graphic_sheets.hpp"
#include "ui/text_renderer.hpp"
#include "ui/text_styles.hpp"

namespace tr::ui {

namespace {

constexpr int kDeferredDecodeFrames = 60;  // two seconds at 30 frames a second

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
    if (std::find(glyphSheets.begin(), glyphSheets.end(), path) == glyphSheets.end())
      glyphSheets.push_back(path);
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
  // The sheets the first screen does not draw from become textures once it is on screen, one a
  // frame (their pixels have been decoding on worker threads meanwhile).
  // (The listener is called through copies: what it keeps between frames lives on the heap.)
  struct Later {
    platform::ListenerId id = 0;
    bool firstFrame = true;
  };
  auto later = std::make_shared<Later>();
  later->id = runtime.frames().add([&runtime, later, registry = std::weak_ptr(globals.gsi)](double) {
    if (std::exchange(later->firstFrame, false)) return;  // the first frame is drawn after its listeners
    auto gsi = registry.lock();
    const std::size_t logged = gsi ? gsi->loadProblems().size() : 0;
    if (!gsi || !gsi->loadNextLater()) {
      runtime.frames().remove(later->id);
      return;
    }
    for (std::size_t i = logged; i < gsi->loadProblems().size(); ++i)
      shell::stdReq().dbug.wwprint(gsi->loadProblems()[i], shell::Channel::top);
  });
  // The deferred sheets are first shown after a game: two seconds into the game scene (its first
  // frames and physics steps are past by then), decode them on a worker thread, so the first flag
  // or hand shown does not wait for the file.
  if (!globals.gsi->deferredSheetPaths().empty()) {
    struct Watch {
      platform::ListenerId id = 0;
      int gameFrames = 0;
    };
    auto watch = std::make_shared<Watch>();
    std::weak_ptr<GraphicSheets> registry = globals.gsi;
    watch->id = runtime.frames().add([&runtime, watch, registry](double) {
      if (runtime.scenes().currentSceneName() != "sceneGame") return;
      if (++watch->gameFrames < kDeferredDecodeFrames) return;
      if (auto gsi = registry.lock()) runtime.prefetchImageSheets(gsi->deferredSheetPaths(), true);
      runtime.frames().remove(watch->id);
    });
  }
}

}  // namespace tr::ui
