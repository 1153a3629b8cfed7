// The metrics of one text style: which glyph frame draws each character, advances, vertical
// offsets, pair adjustments and the style's scale. Values are stored in glyph-image pixels and
// handed out multiplied by the scale, in content units.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/image_sheet.hpp"

namespace tr::ui {

class Charset {
 public:
  // Character i of `characters` (blanks ignored) is drawn with frame i (from 1) of `frames`;
  // characters beyond the last frame are left out. A frame without a source size counts as
  // unscaledWidth x unscaledHeight until the style is scaled.
  Charset(const std::vector<platform::SheetFrame>& frames, const std::string& characters, double spaceWidth,
          double unscaledWidth, double unscaledHeight);

  // True for the blank and for every character the style draws.
  bool has(char c) const { return c == ' ' || slot(c) >= 0; }
  // Frame number (from 1) of a drawn character; absent for the blank and for characters it lacks.
  std::optional<int> frameOf(char c) const;

  void setAdvance(char c, double advance);
  void setYOffset(char c, double offset);
  void setPairAdjustment(char c, const std::string& following, double amount);
  void scaleBy(double factor);  // multiplies every size of the style

  // Scaled values, content units. For characters the style lacks they are 0.
  double scale() const { return scale_; }
  double advance(char c) const;     // set advance, else the glyph width; the space width for ' '
  double glyphWidth(char c) const;  // drawn size
  double glyphHeight(char c) const;
  double yOffset(char c) const;
  double pairAmount(char c, char next) const;
  double spaceWidth() const { return spaceWidth_ * scale_; }
  double lineHeight() const;  // tallest glyph x scale

 private:
  struct Glyph {
    int frame = 0;
    double width = 0, height = 0;  // frame size, image pixels
    bool hasSourceSize = false;
    double sourceWidth = 0, sourceHeight = 0;
    std::optional<double> advance;
    double yOffset = 0;
    std::vector<std::pair<char, double>> pairs;
  };
  int slot(char c) const { return slots_[static_cast<unsigned char>(c)]; }
  double rawWidth(const Glyph& g) const;
  double rawHeight(const Glyph& g) const;

  std::array<int, 256> slots_;
  std::vector<Glyph> glyphs_;
  double spaceWidth_;
  double unscaledWidth_, unscaledHeight_;
  double scale_ = 1;
  bool scaled_ = false;
};

}  // namespace tr::ui
