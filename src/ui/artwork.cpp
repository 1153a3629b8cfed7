#include "ui/artwork.hpp"

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/runtime.hpp"
#include "shell/constants.hpp"
#include "shell/dbug.hpp"
#include "ui/graphic_sheets.hpp"
#include "ui/text_renderer.hpp"
#include "ui/text_styles.hpp"

namespace tr::ui {

namespace {

constexpr int kDeferredDecodeFrames = 60;  // two seconds at 30 frames a second

std::string imageSheetDir(const platform::Runtime& runtime, const shell::Constants& constants) {
  return joinPath(runtime.files().assetsDir(), constants.IMAGE_SHEET_DIR);
}

}  // namespace

void prefetchArtwork(platform::Runtime& runtime, const shell::Constants& constants) {
  // The same paths the text renderer and the registry load, so the decodes are found again.
  std::vector<std::string> glyphSheets;
  for (const TextStyleSpec& spec : textStyleSpecs()) {
    const std::string path = joinPath(runtime.files().assetsDir(), glyphSheetFile(constants.FONTS_DIR, spec));
    if (std::find(glyphSheets.begin(), glyphSheets.end(), path) == glyphSheets.end())
      glyphSheets.push_back(path);
  }
  runtime.prefetchImageSheets(glyphSheets, false);
  std::vector<std::string> imageSheets;
  for (const SheetFile& sheet : GraphicSheets::gameSheets()) {
    if (!sheet.deferred) imageSheets.push_back(joinPath(imageSheetDir(runtime, constants), sheet.file));
  }
  runtime.prefetchImageSheets(imageSheets, true);
}

std::shared_ptr<TextRenderer> makeTextRenderer(platform::Runtime& runtime, const shell::Constants& c) {
  TextRendererOptions options;
  options.loader = runtimeLoader(runtime);
  options.assetsDir = runtime.files().assetsDir();
  options.stage = &runtime.stage();
  options.unscaledGlyphWidth = c.SOURCE_WIDTH;
  options.unscaledGlyphHeight = c.SOURCE_HEIGHT;
  auto renderer = std::make_shared<TextRenderer>(std::move(options));
  registerTextStyles(*renderer, runtime.area().actualWidth(), c.FONTS_DIR);
  return renderer;
}

std::shared_ptr<GraphicSheets> makeImageSheets(platform::Runtime& runtime, const shell::Constants& constants,
                                               const shell::Dbug& dbug) {
  std::shared_ptr<GraphicSheets> sheets =
      GraphicSheets::create(runtimeLoader(runtime), imageSheetDir(runtime, constants), &runtime.stage());
  for (const std::string& problem : sheets->loadProblems()) dbug.wwprint(problem, shell::Channel::top);
  // The sheets the first screen does not draw from become textures once it is on screen, one a
  // frame (their pixels have been decoding on worker threads meanwhile).
  // (Its id is known only once it is added, so it lives beside the listener, not in it.)
  struct Later {
    platform::ListenerId id = 0;
    bool firstFrame = true;
  };
  auto later = std::make_shared<Later>();
  later->id = runtime.frames().add([&runtime, &dbug, later, registry = std::weak_ptr(sheets)](double) {
    if (std::exchange(later->firstFrame, false)) return;  // the first frame is drawn after its listeners
    auto gsi = registry.lock();
    const std::size_t logged = gsi ? gsi->loadProblems().size() : 0;
    if (!gsi || !gsi->loadNextLater()) {
      runtime.frames().remove(later->id);
      return;
    }
    for (std::size_t i = logged; i < gsi->loadProblems().size(); ++i)
      dbug.wwprint(gsi->loadProblems()[i], shell::Channel::top);
  });
  // The deferred sheets are first shown after a game: two seconds into the game scene (its first
  // frames and physics steps are past by then), decode them on a worker thread, so the first flag
  // or hand shown does not wait for the file.
  if (!sheets->deferredSheetPaths().empty()) {
    struct Watch {
      platform::ListenerId id = 0;
      int gameFrames = 0;
    };
    auto watch = std::make_shared<Watch>();
    std::weak_ptr<GraphicSheets> registry = sheets;
    watch->id = runtime.frames().add([&runtime, watch, registry](double) {
      if (runtime.scenes().currentSceneName() != "sceneGame") return;
      if (++watch->gameFrames < kDeferredDecodeFrames) return;
      if (auto gsi = registry.lock()) runtime.prefetchImageSheets(gsi->deferredSheetPaths(), true);
      runtime.frames().remove(watch->id);
    });
  }
  return sheets;
}

}  // namespace tr::ui
