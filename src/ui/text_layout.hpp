// Where the glyphs of a bitmap text go: lines, wrapping, advances, origin and alignment.
// Pure: the style's metrics and the text in, positioned glyphs out. Positions are content units
// relative to the text's own (x, y).
#pragma once

#include <string>
#include <vector>

#include "ui/charset.hpp"

namespace tr::ui {

enum class HOrigin { LEFT, CENTER, RIGHT };
enum class VOrigin { TOP, CENTER, BOTTOM };
enum class LineAlign { LEFT, CENTER, RIGHT };

struct TextLayoutParams {
  HOrigin hOrigin = HOrigin::LEFT;
  VOrigin vOrigin = VOrigin::TOP;
  LineAlign align = LineAlign::LEFT;
  double wrapWidth = 0;    // content units; 0: no wrapping
  double charSpacing = 0;  // glyph-image pixels, scaled with the style
  double lineSpacing = 0;  // glyph-image pixels, scaled with the style
};

struct PositionedGlyph {
  char character;
  int frame;                // glyph frame, from 1
  double centerX, centerY;  // relative to the text's (x, y)
  double width, height;     // drawn size
  int line;                 // from 1
};

struct LaidOutLine {
  std::string text;  // the characters the style draws, blanks included
  double width = 0;  // advances plus spacings; pair adjustments do not count
  double left = 0;   // where the pen starts
  double top = 0;
};

struct TextLayout {
  std::vector<LaidOutLine> lines;
  std::vector<PositionedGlyph> glyphs;  // non-blank characters in text order
  double lineHeight = 0;
  double blockLeft = 0, blockTop = 0, blockWidth = 0, blockHeight = 0;
};

TextLayout layoutText(const Charset& style, const std::string& text, const TextLayoutParams& params);

// The lines of a text before placement (rules of lines and wrapping only). `measured`, when given,
// is raised by the number of character advances wrapping read: a few per character at most.
std::vector<std::string> splitTextLines(const Charset& style, const std::string& text, double wrapWidth,
                                        double charSpacing, std::size_t* measured = nullptr);

}  // namespace tr::ui
