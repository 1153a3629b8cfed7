// The layout rules, one step per function, in the order they apply:
//   1. lines and wrapping   2. a character's step   3. line width   4. line height and block height
//   5. origin of the block  6. alignment of each line   7. glyph positions
#include "ui/text_layout.hpp"

#include <algorithm>

namespace tr::ui {

namespace {

// Step 3: the advances of a line plus the spacing between consecutive characters.
double lineWidthOf(const Charset& style, const std::string& line, double spacing) {
  if (line.empty()) return 0;
  double w = 0;
  for (char c : line) w += style.advance(c);
  return w + spacing * static_cast<double>(line.size() - 1);
}

// Step 1, wrapping: whenever the line built so far is wider than the wrap width, break it at its
// rightmost blank (dropped) or hyphen (kept on the first part), whichever is later. A line with
// neither stays whole. The width is kept as it grows, summed from the line's start as step 3 does,
// so each character is read once, and again at most once after a break.
void wrapInto(const Charset& style, const std::string& line, double wrapWidth, double spacing,
              std::vector<std::string>& out, std::size_t* measured) {
  std::size_t start = 0;                      // where the line being built starts
  std::size_t lastBreak = std::string::npos;  // its rightmost blank or hyphen
  double advances = 0;                        // advances of line[start, i]
  std::size_t reads = 0;
  for (std::size_t i = 0; i < line.size(); ++i) {
    advances += style.advance(line[i]);
    ++reads;
    if (line[i] == ' ' || line[i] == '-') lastBreak = i;
    const auto width = [&] { return advances + spacing * static_cast<double>(i - start); };
    if (width() > wrapWidth && lastBreak != std::string::npos) {
      const bool blank = line[lastBreak] == ' ';
      out.push_back(line.substr(start, (blank ? lastBreak : lastBreak + 1) - start));
      start = lastBreak + 1;
      lastBreak = std::string::npos;  // it was the rightmost: the rest has none
      advances = 0;
      for (std::size_t k = start; k <= i; ++k) advances += style.advance(line[k]);
      reads += i + 1 - start;
    }
  }
  out.push_back(line.substr(start));
  if (measured) *measured += reads;
}

// Step 2: pen movement after character i of a line.
double stepOf(const Charset& style, const std::string& line, std::size_t i, double spacing) {
  double step = style.advance(line[i]) + spacing;
  if (i + 1 < line.size()) step += style.pairAmount(line[i], line[i + 1]);
  return step;
}

// Step 5: how far back from (x, y) the block starts, as a share of its size.
double originShare(HOrigin origin) {
  return origin == HOrigin::LEFT ? 0 : origin == HOrigin::CENTER ? 0.5 : 1;
}
double originShare(VOrigin origin) {
  return origin == VOrigin::TOP ? 0 : origin == VOrigin::CENTER ? 0.5 : 1;
}

// Step 6: a line starts where its alignment puts it in the block.
double lineStartFor(LineAlign align, double blockLeft, double blockWidth, double lineWidth) {
  const double share = align == LineAlign::LEFT ? 0 : align == LineAlign::CENTER ? 0.5 : 1;
  return blockLeft + (blockWidth - lineWidth) * share;
}

}  // namespace

// Step 1: "|" starts a new line (leading ones are dropped, empty lines keep their place);
// characters the style lacks are left out; then each line is wrapped.
std::vector<std::string> splitTextLines(const Charset& style, const std::string& text, double wrapWidth,
                                        double charSpacing, std::size_t* measured) {
  const double spacing = charSpacing * style.scale();
  const std::size_t first = std::min(text.find_first_not_of('|'), text.size());
  std::vector<std::string> lines;
  std::string line;
  auto finish = [&] {
    if (wrapWidth > 0) {
      wrapInto(style, line, wrapWidth, spacing, lines, measured);
    } else {
      lines.push_back(line);
    }
    line.clear();
  };
  for (std::size_t i = first; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '|') {
      finish();
    } else if (style.has(c)) {
      line += c;
    }
  }
  finish();
  return lines;
}

TextLayout layoutText(const Charset& style, const std::string& text, const TextLayoutParams& params) {
  const double s = style.scale();
  const double spacing = params.charSpacing * s;
  TextLayout layout;

  // Steps 1 and 3.
  for (std::string& line : splitTextLines(style, text, params.wrapWidth, params.charSpacing)) {
    LaidOutLine laid;
    laid.width = lineWidthOf(style, line, spacing);
    laid.text = std::move(line);
    layout.blockWidth = std::max(layout.blockWidth, laid.width);
    layout.lines.push_back(std::move(laid));
  }

  // Step 4.
  const double n = static_cast<double>(layout.lines.size());
  layout.lineHeight = style.lineHeight();
  const double lineGap = params.lineSpacing * s;
  layout.blockHeight = n * layout.lineHeight + (n - 1) * lineGap;

  // Step 5.
  layout.blockLeft = -layout.blockWidth * originShare(params.hOrigin);
  layout.blockTop = -layout.blockHeight * originShare(params.vOrigin);

  // Steps 6 and 7.
  int lineNumber = 0;
  for (LaidOutLine& line : layout.lines) {
    line.left = lineStartFor(params.align, layout.blockLeft, layout.blockWidth, line.width);
    line.top = layout.blockTop + lineNumber * (layout.lineHeight + lineGap);
    ++lineNumber;
    double pen = line.left;
    for (std::size_t i = 0; i < line.text.size(); ++i) {
      const char c = line.text[i];
      const double step = stepOf(style, line.text, i, spacing);
      if (auto frame = style.frameOf(c)) {
        layout.glyphs.push_back({c, *frame, pen + step / 2,
                                 line.top + layout.lineHeight / 2 + style.yOffset(c), style.glyphWidth(c),
                                 style.glyphHeight(c), lineNumber});
      }
      pen += step;
    }
  }
  return layout;
}

}  // namespace tr::ui
