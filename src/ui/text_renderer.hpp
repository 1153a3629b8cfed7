// The bitmap text renderer: named styles (charsets) built from glyph sheets, and the texts made
// in them. It knows every text it made until deleteBitmapText, but holds none alive: a text that
// nobody keeps (display tree or handle) is gone, deleted or not.
#pragma once

#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/display.hpp"
#include "ui/bitmap_text.hpp"
#include "ui/image_loader.hpp"

namespace tr::ui {

struct TextRendererOptions {
  ImageSheetLoader loader;           // glyph images load at their own pixel size (no variants)
  std::string assetsDir;             // base of the relative paths given to defineCharset
  platform::Group* stage = nullptr;  // where new texts go until inserted elsewhere (may be null)
  double unscaledGlyphWidth = 49;    // size of an untrimmed frame until its style is scaled
  double unscaledGlyphHeight = 49;
};

class TextRenderer {
 public:
  explicit TextRenderer(TextRendererOptions options);

  // Character i of `characters` (blanks ignored) draws frame i of the glyph sheet described at
  // `descriptionPath` (".json" appended); the image is `imagePath` with ".png" appended. Throws
  // std::runtime_error when either cannot be read.
  void defineCharset(const std::string& style, const std::string& descriptionPath,
                     const std::string& imagePath, const std::string& characters, double spaceWidth);
  // Defines a style from metrics and an already loaded glyph image.
  void defineCharset(const std::string& style, const std::vector<platform::SheetFrame>& frames,
                     std::shared_ptr<const platform::ImageSheet> glyphs, const std::string& characters,
                     double spaceWidth);

  // Adjustments in glyph-image pixels. An unknown style throws std::invalid_argument.
  void setGlyphAdvance(const std::string& style, char c, double advance);
  void setGlyphYOffset(const std::string& style, char c, double offset);
  void setPairAdjustment(const std::string& style, char c, const std::string& following, double amount);
  void setCharsetScale(const std::string& style, double factor);

  std::shared_ptr<BitmapText> newBitmapText(const std::string& style, double x, double y,
                                            const std::string& text, HOrigin hOrigin, VOrigin vOrigin,
                                            LineAlign align, double wrapWidth, double charSpacing,
                                            double lineSpacing);
  // Removes its glyphs, forgets it and takes it off the display; a text it does not know is left alone.
  void deleteBitmapText(const std::shared_ptr<BitmapText>& text);

  bool hasStyle(const std::string& style) const { return styles_.count(style) > 0; }
  const Charset& charset(const std::string& style) const;
  std::size_t liveTextCount() const;  // texts made and neither deleted nor dropped

 private:
  TextStyle& styleFor(const std::string& style);
  TextRendererOptions options_;
  std::map<std::string, std::shared_ptr<TextStyle>> styles_;
  std::vector<std::weak_ptr<BitmapText>> texts_;
  std::map<std::string, std::shared_ptr<const platform::ImageSheet>> glyphImages_;  // by image path
};

// A text made only to be measured, owned for the length of a block: deleted from its renderer
// when the probe goes, so a measurement never leaves a text on the stage.
class TextProbe {
 public:
  TextProbe(TextRenderer& renderer, std::shared_ptr<BitmapText> text)
      : renderer_(renderer), text_(std::move(text)) {}
  ~TextProbe() { renderer_.deleteBitmapText(text_); }
  TextProbe(const TextProbe&) = delete;
  TextProbe& operator=(const TextProbe&) = delete;
  const BitmapText* operator->() const { return text_.get(); }

 private:
  TextRenderer& renderer_;
  std::shared_ptr<BitmapText> text_;
};

}  // namespace tr::ui
