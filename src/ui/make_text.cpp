/*
 * Makes ordinary texts and titles through the renderer's newBitmapText with their fixed spacings,
 * and ties a text's deletion to the end of a scope. Nothing is stored here.
 */
#include "ui/make_text.hpp"

#include "platform/scope.hpp"
#include "shell/constants.hpp"
#include "ui/text_renderer.hpp"

namespace tr::ui {

std::shared_ptr<BitmapText> makeText(TextRenderer& renderer, const std::string& style, double x, double y,
                                     const std::string& text, HOrigin hOrigin, VOrigin vOrigin,
                                     LineAlign align, double wrapWidth) {
  return renderer.newBitmapText(style, x, y, text, hOrigin, vOrigin, align, wrapWidth, kTextCharSpacing,
                                kTextLineSpacing);
}

std::shared_ptr<BitmapText> makeTitle(TextRenderer& renderer, const shell::Constants& c, double width,
                                      const std::string& style, const std::string& text) {
  return renderer.newBitmapText(style, width / 2 * c.TADJ, c.TOP_INSET, text, HOrigin::CENTER, VOrigin::TOP,
                                LineAlign::CENTER, width, kTitleCharSpacing, kTitleLineSpacing);
}

std::shared_ptr<BitmapText> ownText(platform::Scope& scope, const std::shared_ptr<TextRenderer>& shared,
                                    std::shared_ptr<BitmapText> text) {
  std::weak_ptr<TextRenderer> renderer = shared;
  // Both pointers are held weakly, so the waiting callback keeps neither the text nor the renderer
  // alive. If either is gone when the scope ends, there is nothing left to delete and the callback
  // does nothing.
  scope.atEnd([renderer, weak = std::weak_ptr<BitmapText>(text)] {
    auto r = renderer.lock();
    if (auto t = weak.lock(); r && t) r->deleteBitmapText(t);
  });
  return text;
}

}  // namespace tr::ui
