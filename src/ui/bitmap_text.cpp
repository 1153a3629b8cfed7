/*
 * Keeps a group of glyph images in step with a text. A full layout throws the images away and
 * builds new ones from the positions the text layout returns, while updateGlyphs reuses the images
 * when it can and falls back on changeText when it cannot. Sizes are measured from the images
 * themselves, so they follow both paths. After release the change methods return at once.
 */
#include "ui/bitmap_text.hpp"

#include "ui/formatting.hpp"

namespace tr::ui {

BitmapText::BitmapText(std::shared_ptr<const TextStyle> style, const std::string& text,
                       const TextLayoutParams& params)
    : style_(std::move(style)), text_(text), params_(params) {
  relayout();
}

void BitmapText::relayout() {
  // The group holds the images too, so they must leave it before the list that names them is
  // cleared; otherwise the old glyphs would stay on screen.
  for (auto& glyph : glyphImages_) remove(glyph.get());
  glyphImages_.clear();
  TextLayout layout = layoutText(style_->charset, text_, params_);
  lines_ = std::move(layout.lines);
  glyphImages_.reserve(layout.glyphs.size());
  for (const PositionedGlyph& g : layout.glyphs) {
    auto image = std::make_shared<platform::Image>(style_->glyphs, g.frame, g.width, g.height);
    image->x = g.centerX;
    image->y = g.centerY;
    insert(image);
    glyphImages_.push_back(std::move(image));
  }
  ++layouts_;
}

// Glyph positions are centres, hence half a size to each side. The box starts as none, so a text
// without glyphs yields an empty one, which width and height turn into 0.
platform::Bounds BitmapText::glyphExtent() const {
  platform::Bounds box = platform::Bounds::none();
  for (const auto& g : glyphImages_) {
    box = box.united({g->x - g->width / 2, g->y - g->height / 2, g->x + g->width / 2, g->y + g->height / 2});
  }
  return box;
}

double BitmapText::width() const {
  const platform::Bounds box = glyphExtent();
  return box.empty() ? 0 : box.width();
}

double BitmapText::height() const {
  const platform::Bounds box = glyphExtent();
  return box.empty() ? 0 : box.height();
}

void BitmapText::changeText(const std::string& text) {
  if (released_ || text == text_) return;
  text_ = text;
  relayout();
}

void BitmapText::changeText(double number) { changeText(plainNumber(number)); }

void BitmapText::updateGlyphs(const std::string& text) {
  if (released_) return;
  if (text.size() != glyphImages_.size()) return changeText(text);
  // All frames are looked up before any image is touched, so a character that forces a layout
  // never leaves the text half changed.
  std::vector<int> frames;
  for (char c : text) {
    // A blank draws no glyph, so it would leave one of the old glyphs standing; like a character
    // it cannot swap in, it needs a proper layout.
    const std::optional<int> frame = c == ' ' ? std::nullopt : style_->charset.frameOf(c);
    if (!frame) return changeText(text);
    frames.push_back(*frame);
  }
  const Charset& cs = style_->charset;
  // The centres and the laid-out lines stay as the last layout left them, so lineWidth still
  // reports that layout.
  for (std::size_t i = 0; i < text.size(); ++i) {
    platform::Image& image = *glyphImages_[i];
    image.frame = frames[i];
    image.width = cs.glyphWidth(text[i]);
    image.height = cs.glyphHeight(text[i]);
  }
  text_ = text;
}

double BitmapText::lineWidth(int lineNumber) const {
  if (lineNumber < 1 || lineNumber > static_cast<int>(lines_.size())) return 0;
  return lines_[lineNumber - 1].width;
}

void BitmapText::release() {
  for (auto& glyph : glyphImages_) remove(glyph.get());
  glyphImages_.clear();
  released_ = true;
}

}  // namespace tr::ui
