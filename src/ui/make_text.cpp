#include "ui/make_text.hpp"

#include "shell/fatal.hpp"
#include "shell/stdreq.hpp"
#include "ui/graphic_sheets.hpp"
#include "ui/text_renderer.hpp"

namespace tr::ui {

std::shared_ptr<BitmapText> makeText(TextRenderer& renderer, const std::string& style, double x, double y,
                                     const std::string& text, HOrigin hOrigin, VOrigin vOrigin,
                                     LineAlign align, double wrapWidth) {
  return renderer.newBitmapText(style, x, y, text, hOrigin, vOrigin, align, wrapWidth, kTextCharSpacing,
                                kTextLineSpacing);
}

std::shared_ptr<BitmapText> makeText(const std::string& style, double x, double y, const std::string& text,
                                     HOrigin hOrigin, VOrigin vOrigin, LineAlign align, double wrapWidth) {
  return makeText(sharedTextRenderer(), style, x, y, text, hOrigin, vOrigin, align, wrapWidth);
}

TextRenderer& sharedTextRenderer() {
  auto& renderer = shell::stdReq().globals.textRenderer;
  if (!renderer) shell::stopProgram("No text renderer");
  return *renderer;
}

GraphicSheets& sharedGraphicSheets() {
  auto& gsi = shell::stdReq().globals.gsi;
  if (!gsi) shell::stopProgram("No image-sheet registry");
  return *gsi;
}

}  // namespace tr::ui
