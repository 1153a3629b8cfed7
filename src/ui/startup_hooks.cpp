#include "ui/startup_hooks.hpp"

#include "platform/runtime.hpp"
#include "shell/stdreq.hpp"
#include "ui/graphic_sheets.hpp"
#include "ui/text_renderer.hpp"
#include "ui/text_styles.hpp"

namespace tr::ui {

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
  const std::string dir = joinPath(runtime.files().assetsDir(), req.constants.IMAGE_SHEET_DIR);
  globals.gsi = GraphicSheets::create(runtimeLoader(runtime), dir, &runtime.stage());
  for (const std::string& problem : globals.gsi->loadProblems())
    req.dbug.wwprint(problem, shell::Channel::top);
  if (req.dbug.enabled(shell::Channel::gsi)) {
    globals.gsi->onImage = [&dbug = req.dbug](const std::string& name, const std::string& key, int frame) {
      dbug.wwprint("image " + name + " from " + key + " frame " + std::to_string(frame), shell::Channel::gsi);
    };
  }
}

}  // namespace tr::ui
