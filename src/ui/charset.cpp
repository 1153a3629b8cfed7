/*
 * Maps characters to glyph records and answers every size question about a style. The constructor
 * pairs characters with sheet frames and fills a table from character code to glyph index. The
 * setters store unscaled values in those records, and the getters multiply by the current scale as
 * they read. Adjustments can therefore be set before or after scaling with the same result.
 */
#include "ui/charset.hpp"

#include <algorithm>

namespace tr::ui {

Charset::Charset(const std::vector<platform::SheetFrame>& frames, const std::string& characters,
                 double spaceWidth, double unscaledWidth, double unscaledHeight)
    : spaceWidth_(spaceWidth), unscaledWidth_(unscaledWidth), unscaledHeight_(unscaledHeight) {
  // -1 marks a character without a glyph; the array has no initial values of its own, and the
  // repeat check below already reads it.
  slots_.fill(-1);
  std::size_t frameNumber = 0;
  for (char c : characters) {
    // A blank uses up no frame, but a repeated character does. With "A BA" and three frames, A
    // gets frame 1, B gets frame 2, and the second A consumes frame 3 without effect.
    if (c == ' ') continue;
    if (frameNumber >= frames.size()) break;
    const platform::SheetFrame& f = frames[frameNumber];
    ++frameNumber;
    if (slot(c) >= 0) continue;  // a repeated character keeps its first frame
    Glyph g;
    g.frame = static_cast<int>(frameNumber);
    g.width = f.width;
    g.height = f.height;
    if (f.sourceWidth && f.sourceHeight) {
      g.hasSourceSize = true;
      g.sourceWidth = *f.sourceWidth;
      g.sourceHeight = *f.sourceHeight;
    }
    // The cast keeps character codes above 127 from becoming negative indexes where char is
    // signed.
    slots_[static_cast<unsigned char>(c)] = static_cast<int>(glyphs_.size());
    glyphs_.push_back(g);
  }
}

std::optional<int> Charset::frameOf(char c) const {
  const int s = slot(c);
  if (s < 0) return std::nullopt;
  return glyphs_[s].frame;
}

void Charset::setAdvance(char c, double advance) {
  if (const int s = slot(c); s >= 0) glyphs_[s].advance = advance;
}

void Charset::setYOffset(char c, double offset) {
  if (const int s = slot(c); s >= 0) glyphs_[s].yOffset = offset;
}

void Charset::setPairAdjustment(char c, const std::string& following, double amount) {
  const int s = slot(c);
  if (s < 0) return;
  auto& pairs = glyphs_[s].pairs;
  // Each character of `following` gets its own entry, and an existing entry is overwritten, so a
  // pair has one amount at most.
  for (char next : following) {
    auto it = std::find_if(pairs.begin(), pairs.end(), [next](const auto& p) { return p.first == next; });
    if (it != pairs.end()) {
      it->second = amount;
    } else {
      pairs.emplace_back(next, amount);
    }
  }
}

void Charset::scaleBy(double factor) {
  // Factors accumulate: 0.5 twice gives 0.25. Even a factor of 1 sets scaled_, which switches
  // frames without a source size from the unscaled size to their own.
  scale_ *= factor;
  scaled_ = true;
}

// Before the style is scaled an untrimmed frame counts as the unscaled size; afterwards (and for
// trimmed frames throughout) its own size.
double Charset::rawWidth(const Glyph& g) const {
  if (g.hasSourceSize) return g.sourceWidth;
  return scaled_ ? g.width : unscaledWidth_;
}

double Charset::rawHeight(const Glyph& g) const {
  if (g.hasSourceSize) return g.sourceHeight;
  return scaled_ ? g.height : unscaledHeight_;
}

double Charset::advance(char c) const {
  // The blank never has a slot, so it must be answered before the lookup, which would give 0.
  if (c == ' ') return spaceWidth();
  const int s = slot(c);
  if (s < 0) return 0;
  const Glyph& g = glyphs_[s];
  // The test is for presence, so an advance explicitly set to 0 is honoured.
  return (g.advance ? *g.advance : rawWidth(g)) * scale_;
}

double Charset::glyphWidth(char c) const {
  const int s = slot(c);
  return s < 0 ? 0 : rawWidth(glyphs_[s]) * scale_;
}

double Charset::glyphHeight(char c) const {
  const int s = slot(c);
  return s < 0 ? 0 : rawHeight(glyphs_[s]) * scale_;
}

double Charset::yOffset(char c) const {
  const int s = slot(c);
  return s < 0 ? 0 : glyphs_[s].yOffset * scale_;
}

double Charset::pairAmount(char c, char next) const {
  const int s = slot(c);
  if (s < 0) return 0;
  for (const auto& [following, amount] : glyphs_[s].pairs) {
    if (following == next) return amount * scale_;
  }
  return 0;
}

double Charset::lineHeight() const {
  // Starting at 0 gives a style without glyphs a line height of 0. Vertical offsets are not
  // counted.
  double tallest = 0;
  for (const Glyph& g : glyphs_) tallest = std::max(tallest, rawHeight(g));
  return tallest * scale_;
}

}  // namespace tr::ui
