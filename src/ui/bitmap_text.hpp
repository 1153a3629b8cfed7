// A bitmap text on screen: a display group of glyph images laid out by the text layout. Being a
// group, it moves, fades, stacks and goes through transitions like any display object.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/display.hpp"
#include "ui/text_layout.hpp"

namespace tr::ui {

// A style as the renderer keeps it: the metrics and the loaded glyph image.
struct TextStyle {
  std::string name;
  Charset charset;
  std::shared_ptr<const platform::ImageSheet> glyphs;
};

class BitmapText : public platform::Group {
 public:
  // Made by TextRenderer::newBitmapText.
  BitmapText(std::shared_ptr<const TextStyle> style, const std::string& text, const TextLayoutParams& params);

  const std::string& text() const { return text_; }
  const std::string& styleName() const { return style_->name; }
  std::optional<std::string> textContent() const override { return text_; }

  // The extent of the drawn glyphs (0 for a text that draws none).
  double width() const;
  double height() const;
  platform::Bounds glyphExtent() const;  // relative to (x, y); empty without glyphs

  // Lays the text out anew unless it already shows exactly this.
  void changeText(const std::string& text);
  void changeText(double number);  // shown in its plain decimal form
  // Same length as the glyphs shown and no blanks: swaps each glyph's image in place; otherwise
  // changeText.
  void updateGlyphs(const std::string& text);
  // Width of a laid-out line, from 1; 0 for a line the text does not have.
  double lineWidth(int lineNumber) const;

  int lineCount() const { return static_cast<int>(lines_.size()); }
  std::size_t glyphCount() const { return glyphImages_.size(); }
  const std::vector<std::shared_ptr<platform::Image>>& glyphImages() const { return glyphImages_; }
  std::uint64_t layoutCount() const { return layouts_; }  // how often it has been laid out

  // The renderer's delete: glyphs go, further changes do nothing.
  void release();
  bool released() const { return released_; }

 private:
  void relayout();

  std::shared_ptr<const TextStyle> style_;
  std::string text_;
  TextLayoutParams params_;
  std::vector<LaidOutLine> lines_;
  std::vector<std::shared_ptr<platform::Image>> glyphImages_;
  std::uint64_t layouts_ = 0;
  bool released_ = false;
};

}  // namespace tr::ui
