#include "ui/text_layout.hpp"

#include <gtest/gtest.h>

#include "glyph_tables.hpp"
#include "ui/text_styles.hpp"

namespace tr::ui {
namespace {

using testing::framesOf;
using testing::kLargeRedSizes;
using testing::kSmallSizes;

constexpr double kEps = 1e-9;

// The small head style on a 320-wide area, with the adjustments the layout cases need.
Charset smallHead() {
  Charset cs(framesOf(kSmallSizes), kSmallCharacters, 52, 49, 49);
  cs.setAdvance('S', 55);
  cs.setAdvance('L', 45);
  cs.setYOffset('{', -20);
  cs.setYOffset('.', 50);
  cs.setPairAdjustment('A', "T", -5);
  cs.setPairAdjustment('L', "L", 10);
  cs.scaleBy(320.0 / 100 * 0.5 / 10);
  return cs;
}

Charset largeRed() {
  Charset cs(framesOf(kLargeRedSizes), kRedCharacters, 92, 49, 49);
  cs.setAdvance('T', 120);
  cs.setPairAdjustment('L', "T", -25);
  cs.scaleBy(320.0 / 100 * 0.666 / 10);
  return cs;
}

TEST(TextLayout, WorkedExampleOrdinalSuffix) {
  const Charset cs = smallHead();
  ASSERT_NEAR(cs.scale(), 0.16, kEps);
  const TextLayout layout = layoutText(cs, "1{", {});
  ASSERT_EQ(layout.glyphs.size(), 2u);
  EXPECT_NEAR(layout.lineHeight, 33.92, kEps);
  const PositionedGlyph& one = layout.glyphs[0];
  const PositionedGlyph& st = layout.glyphs[1];
  EXPECT_EQ(one.character, '1');
  EXPECT_NEAR(one.width, 10.88, kEps);
  EXPECT_NEAR(one.centerX, 10.88 / 2, kEps);  // centred in its step of 68 x 0.16
  EXPECT_NEAR(one.centerY, 33.92 / 2, kEps);
  EXPECT_EQ(st.character, '{');
  EXPECT_EQ(st.frame, 55);
  EXPECT_NEAR(st.width, 9.6, kEps);
  EXPECT_NEAR(st.height, 75 * 0.16, kEps);
  EXPECT_NEAR(st.centerX, 10.88 + 9.6 / 2, kEps);
  EXPECT_NEAR(st.centerY, 33.92 / 2 - 3.2, kEps);  // raised by 20 x 0.16
  EXPECT_NEAR(layout.lines[0].width, 10.88 + 9.6, kEps);
}

TEST(TextLayout, PairAdjustmentMovesGlyphsButNotLineWidth) {
  const Charset cs = largeRed();
  const double s = cs.scale();
  ASSERT_NEAR(s, 0.21312, kEps);
  TextLayoutParams centred;
  centred.hOrigin = HOrigin::CENTER;
  const TextLayout layout = layoutText(cs, "LT", centred);
  ASSERT_EQ(layout.glyphs.size(), 2u);
  const double width = (112 + 120) * s;  // the pair amount does not count
  EXPECT_NEAR(layout.lines[0].width, width, kEps);
  EXPECT_NEAR(layout.blockLeft, -width / 2, kEps);
  // L's step is shortened by 25 x s, and L is centred in that shorter step.
  EXPECT_NEAR(layout.glyphs[0].centerX, -width / 2 + (112 - 25) * s / 2, kEps);
  EXPECT_NEAR(layout.glyphs[1].centerX, -width / 2 + (112 - 25) * s + 120 * s / 2, kEps);
  EXPECT_NEAR(layout.glyphs[1].width, 141 * s, kEps);  // drawn at the frame width, not the advance
}

TEST(TextLayout, CharacterSpacingScalesAndCountsBetweenCharacters) {
  const Charset cs = largeRed();
  const double s = cs.scale();
  TextLayoutParams p;
  p.charSpacing = -14;
  const TextLayout layout = layoutText(cs, "A B", p);
  EXPECT_NEAR(layout.lines[0].width, (136 + 92 + 136 - 2 * 14) * s, kEps);
  ASSERT_EQ(layout.glyphs.size(), 2u);  // the blank draws nothing
  EXPECT_NEAR(layout.glyphs[1].centerX, (136 - 14 + 92 - 14) * s + (136 - 14) * s / 2, kEps);
}

TEST(TextLayout, CharactersTheStyleLacksAreSkipped) {
  const Charset cs = largeRed();
  const double s = cs.scale();
  const TextLayout layout = layoutText(cs, "A1bC", {});
  ASSERT_EQ(layout.glyphs.size(), 2u);
  EXPECT_EQ(layout.lines[0].text, "AC");
  EXPECT_NEAR(layout.glyphs[1].centerX, 136 * s + 110 * s / 2, kEps);
  EXPECT_NEAR(layout.lines[0].width, (136 + 110) * s, kEps);
}

TEST(TextLayout, BarsMakeLinesAndLeadingBarsAreDropped) {
  const Charset cs = smallHead();
  const double s = cs.scale();
  EXPECT_EQ(splitTextLines(cs, "||A", 0, 0), (std::vector<std::string>{"A"}));
  EXPECT_EQ(splitTextLines(cs, "A||B", 0, 0), (std::vector<std::string>{"A", "", "B"}));
  EXPECT_EQ(splitTextLines(cs, "A|", 0, 0), (std::vector<std::string>{"A", ""}));

  TextLayoutParams p;
  p.lineSpacing = -5;
  const TextLayout layout = layoutText(cs, "A||B", p);
  ASSERT_EQ(layout.lines.size(), 3u);
  const double L = 212 * s;
  EXPECT_NEAR(layout.blockHeight, 3 * L + 2 * -5 * s, kEps);
  EXPECT_NEAR(layout.lines[2].top, 2 * (L - 5 * s), kEps);
  ASSERT_EQ(layout.glyphs.size(), 2u);
  EXPECT_EQ(layout.glyphs[1].line, 3);
  EXPECT_NEAR(layout.glyphs[1].centerY, 2 * (L - 5 * s) + L / 2, kEps);
}

TEST(TextLayout, WrapsAtTheLaterOfBlankAndHyphen) {
  const Charset cs = smallHead();
  const double s = cs.scale();
  auto width = [&](const std::string& t) { return layoutText(cs, t, {}).lines[0].width; };
  struct Case {
    std::string text;
    double wrap;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      // breaks at the blank, which is dropped
      {"AB CD", width("AB C") - 0.01, {"AB", "CD"}},
      // the hyphen comes later than the blank and stays on the first part
      {"A BC-DE", width("A BC-D") - 0.01, {"A BC-", "DE"}},
      // the blank comes later than the hyphen
      {"A-B CD", width("A-B C") - 0.01, {"A-B", "CD"}},
      // no blank and no hyphen: not broken
      {"ABCDEFG", width("AB"), {"ABCDEFG"}},
      // a long remainder is broken again
      {"AA BB CC", width("AA B") - 0.01, {"AA", "BB", "CC"}},
      // a word too long to fit stays whole on its own line, the rest still wraps
      {"ABCDEF GH", width("ABC"), {"ABCDEF", "GH"}},
      // exactly as wide as the wrap width is not wider
      {"AB CD", width("AB CD"), {"AB CD"}},
      // each "|" line is wrapped on its own
      {"AB CD|EF", width("AB C") - 0.01, {"AB", "CD", "EF"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(splitTextLines(cs, c.text, c.wrap, 0), c.lines) << c.text << " at " << c.wrap / s;
  }
}

// Definitions and hints come from the network, so wrapping must not re-measure the line it builds
// for every added character: each character's advance is read a bounded number of times.
TEST(TextLayout, WrappingReadsEachAdvanceAFewTimesOnly) {
  const Charset cs = smallHead();
  const double wrap = layoutText(cs, "ABCDEFGHIJ", {}).lines[0].width;
  std::string words;
  while (words.size() < 8'000) words += "AB CDE-FGH IJKLMNOPQRSTU ";
  struct Case {
    const char* what;
    std::string text;
    std::size_t lines;
  };
  const Case cases[] = {
      {"one long word", std::string(8'000, 'A'), 1},
      {"words and hyphens", words, 0},
      {"long words with blanks between", std::string(4'000, 'B') + " " + std::string(4'000, 'C'), 2},
  };
  for (const Case& c : cases) {
    std::size_t measured = 0;
    const auto lines = splitTextLines(cs, c.text, wrap, 0, &measured);
    EXPECT_LE(measured, 3 * c.text.size()) << c.what;
    if (c.lines) {
      EXPECT_EQ(lines.size(), c.lines) << c.what;
    }
  }
}

TEST(TextLayout, WrappingCountsCharacterSpacing) {
  const Charset cs = smallHead();
  const double plain = layoutText(cs, "AB C", {}).lines[0].width;
  EXPECT_NEAR(plain, (82 + 82 + 52 + 66) * cs.scale(), kEps);
  // Without spacing "AB C" fits; with 10 pixels between characters it does not.
  EXPECT_EQ(splitTextLines(cs, "AB C", plain, 0).size(), 1u);
  EXPECT_EQ(splitTextLines(cs, "AB C", plain, 10), (std::vector<std::string>{"AB", "C"}));
}

TEST(TextLayout, OriginsPlaceTheBlock) {
  const Charset cs = smallHead();
  const double s = cs.scale();
  const double w = (82 + 82) * s, h = 212 * s;
  struct Case {
    HOrigin ho;
    VOrigin vo;
    double left, top;
  };
  const Case cases[] = {{HOrigin::LEFT, VOrigin::TOP, 0, 0},
                        {HOrigin::CENTER, VOrigin::CENTER, -w / 2, -h / 2},
                        {HOrigin::RIGHT, VOrigin::BOTTOM, -w, -h},
                        {HOrigin::CENTER, VOrigin::TOP, -w / 2, 0}};
  for (const Case& c : cases) {
    TextLayoutParams p;
    p.hOrigin = c.ho;
    p.vOrigin = c.vo;
    const TextLayout layout = layoutText(cs, "AB", p);
    EXPECT_NEAR(layout.blockLeft, c.left, kEps);
    EXPECT_NEAR(layout.blockTop, c.top, kEps);
    EXPECT_NEAR(layout.glyphs[0].centerX, c.left + 82 * s / 2, kEps);
    EXPECT_NEAR(layout.glyphs[0].centerY, c.top + h / 2, kEps);
  }
}

TEST(TextLayout, AlignmentPlacesEachLineInTheBlock) {
  const Charset cs = smallHead();
  const double s = cs.scale();
  const double wide = (82 + 82 + 82) * s, narrow = 82 * s;  // "AAA" over "A"
  const std::pair<LineAlign, double> cases[] = {
      {LineAlign::LEFT, 0}, {LineAlign::CENTER, (wide - narrow) / 2}, {LineAlign::RIGHT, wide - narrow}};
  for (const auto& [align, start] : cases) {
    TextLayoutParams p;
    p.align = align;
    const TextLayout layout = layoutText(cs, "AAA|A", p);
    EXPECT_NEAR(layout.blockWidth, wide, kEps);
    EXPECT_NEAR(layout.lines[0].left, 0, kEps);
    EXPECT_NEAR(layout.lines[1].left, start, kEps);
    EXPECT_NEAR(layout.glyphs[3].centerX, start + narrow / 2, kEps);
  }
}

TEST(TextLayout, VerticalOffsetsAndAdvancesOfTheSmallStyle) {
  const Charset cs = smallHead();
  const double s = cs.scale();
  const TextLayout layout = layoutText(cs, "S.LL", {});
  ASSERT_EQ(layout.glyphs.size(), 4u);
  const double L = 212 * s;
  EXPECT_NEAR(layout.glyphs[1].centerY, L / 2 + 50 * s, kEps);       // the full stop sits low
  EXPECT_NEAR(layout.glyphs[1].centerX, 55 * s + 33 * s / 2, kEps);  // after S's set advance of 55
  // L followed by L: its step grows by 10; the line width ignores it.
  EXPECT_NEAR(layout.glyphs[3].centerX, (55 + 33 + 45 + 10) * s + 45 * s / 2, kEps);
  EXPECT_NEAR(layout.lines[0].width, (55 + 33 + 45 + 45) * s, kEps);
}

TEST(TextLayout, EmptyTextIsOneEmptyLine) {
  const Charset cs = smallHead();
  const TextLayout layout = layoutText(cs, "", {});
  ASSERT_EQ(layout.lines.size(), 1u);
  EXPECT_TRUE(layout.glyphs.empty());
  EXPECT_NEAR(layout.blockHeight, 212 * cs.scale(), kEps);
  EXPECT_EQ(layout.blockWidth, 0);
}

TEST(TextLayout, UnscaledStyleCountsFramesAsTheSourceSize) {
  const Charset cs(framesOf(kLargeRedSizes), kRedCharacters, 92, 49, 49);
  const TextLayout layout = layoutText(cs, "AW", {});
  EXPECT_EQ(layout.lines[0].width, 98);
  EXPECT_EQ(layout.glyphs[1].width, 49);
  EXPECT_EQ(layout.lineHeight, 49);
}

}  // namespace
}  // namespace tr::ui
