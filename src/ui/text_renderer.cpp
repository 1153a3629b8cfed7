#include "ui/text_renderer.hpp"

#include <algorithm>

#include "ui/sheet_info.hpp"

namespace tr::ui {

TextRenderer::TextRenderer(TextRendererOptions options) : options_(std::move(options)) {}

void TextRenderer::defineCharset(const std::string& style, const std::string& descriptionPath,
                                 const std::string& imagePath, const std::string& characters,
                                 double spaceWidth) {
  SheetInfoResult desc = loadSheetInfo(joinPath(options_.assetsDir, descriptionPath));
  if (!desc.info) throw std::runtime_error("Cannot load the glyph sheet of " + style + ": " + desc.error);
  const std::string image = joinPath(options_.assetsDir, imagePath);
  // Styles drawn from the same font share one loaded image.
  std::shared_ptr<const platform::ImageSheet>& glyphs = glyphImages_[image];
  if (!glyphs) {
    std::string error;
    if (options_.loader) glyphs = options_.loader(image, desc.info->getSheet(), false, &error);
    if (!glyphs) {
      throw std::runtime_error("Cannot load the glyph image of " + style + ": " + image + ".png" +
                               (error.empty() ? "" : " (" + error + ")"));
    }
  }
  defineCharset(style, desc.info->getSheet().frames, glyphs, characters, spaceWidth);
}

void TextRenderer::defineCharset(const std::string& style, const std::vector<platform::SheetFrame>& frames,
                                 std::shared_ptr<const platform::ImageSheet> glyphs,
                                 const std::string& characters, double spaceWidth) {
  styles_[style] = std::make_shared<TextStyle>(TextStyle{
      style,
      Charset(frames, characters, spaceWidth, options_.unscaledGlyphWidth, options_.unscaledGlyphHeight),
      std::move(glyphs)});
}

TextStyle& TextRenderer::styleFor(const std::string& style) {
  auto it = styles_.find(style);
  if (it == styles_.end()) throw std::invalid_argument("Unknown text style: " + style);
  return *it->second;
}

const Charset& TextRenderer::charset(const std::string& style) const {
  auto it = styles_.find(style);
  if (it == styles_.end()) throw std::invalid_argument("Unknown text style: " + style);
  return it->second->charset;
}

void TextRenderer::setGlyphAdvance(const std::string& style, char c, double advance) {
  styleFor(style).charset.setAdvance(c, advance);
}

void TextRenderer::setGlyphYOffset(const std::string& style, char c, double offset) {
  styleFor(style).charset.setYOffset(c, offset);
}

void TextRenderer::setPairAdjustment(const std::string& style, char c, const std::string& following,
                                     double amount) {
  styleFor(style).charset.setPairAdjustment(c, following, amount);
}

void TextRenderer::setCharsetScale(const std::string& style, double factor) {
  styleFor(style).charset.scaleBy(factor);
}

std::shared_ptr<BitmapText> TextRenderer::newBitmapText(const std::string& style, double x, double y,
                                                        const std::string& text, HOrigin hOrigin,
                                                        VOrigin vOrigin, LineAlign align, double wrapWidth,
                                                        double charSpacing, double lineSpacing) {
  auto it = styles_.find(style);
  if (it == styles_.end()) throw std::invalid_argument("Unknown text style: " + style);
  TextLayoutParams params{hOrigin, vOrigin, align, wrapWidth, charSpacing, lineSpacing};
  auto bitmapText = std::make_shared<BitmapText>(it->second, text, params);
  bitmapText->x = x;
  bitmapText->y = y;
  if (options_.stage) options_.stage->insert(bitmapText);
  std::erase_if(texts_, [](const auto& t) { return t.expired(); });
  texts_.push_back(bitmapText);
  return bitmapText;
}

std::size_t TextRenderer::liveTextCount() const {
  return std::count_if(texts_.begin(), texts_.end(), [](const auto& t) { return !t.expired(); });
}

void TextRenderer::deleteBitmapText(const std::shared_ptr<BitmapText>& text) {
  if (!text) return;
  auto it = std::find_if(texts_.begin(), texts_.end(), [&](const auto& t) { return t.lock() == text; });
  if (it == texts_.end()) return;
  texts_.erase(it);
  text->release();
  text->removeSelf();
}

}  // namespace tr::ui
