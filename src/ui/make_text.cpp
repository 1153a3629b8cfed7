#include "ui/make_text.hpp"

#include "platform/runtime.hpp"
#include "platform/scope.hpp"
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

std::shared_ptr<BitmapText> makeTitle(TextRenderer& renderer, const shell::Constants& c, double width,
                                      const std::string& style, const std::string& text) {
  return renderer.newBitmapText(style, width / 2 * c.TADJ, c.TOP_INSET, text, HOrigin::CENTER, VOrigin::TOP,
                                LineAlign::CENTER, width, kTitleCharSpacing, kTitleLineSpacing);
}

std::shared_ptr<BitmapText> makeTitle(const std::string& style, const std::string& text) {
  return makeTitle(sharedTextRenderer(), shell::stdReq().constants, shell::runtime().area().width, style,
                   text);
}

std::shared_ptr<BitmapText> ownText(platform::Scope& scope, std::shared_ptr<BitmapText> text) {
  return ownText(scope, shell::stdReq().globals.textRenderer, std::move(text));
}

std::shared_ptr<BitmapText> ownText(platform::Scope& scope, const std::shared_ptr<TextRenderer>& shared,
                                    std::shared_ptr<BitmapText> text) {
  std::weak_ptr<TextRenderer> renderer = shared;
  scope.atEnd([renderer, weak = std::weak_ptr<BitmapText>(text)] {
    auto r = renderer.lock();
    if (auto t = weak.lock(); r && t) r->deleteBitmapText(t);
  });
  return text;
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
