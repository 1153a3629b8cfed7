/*
 * Checks the text renderer against a headless UiWorld built over generated fonts. A test asks the
 * renderer for a charset or has it make a text, then compares glyph positions and widths with
 * source pixel sizes multiplied by the charset's scale. Later cases follow a text through its
 * life: joining the display, changing its characters by a new layout or by swapping frames in
 * place, and being deleted. Layout and live text counts are read before an action and compared
 * afterwards, so the tests don't depend on how many texts existed already.
 */
#include "ui/text_renderer.hpp"

#include <gtest/gtest.h>

#include "platform/runtime.hpp"
#include "ui/make_text.hpp"
#include "ui/text_styles.hpp"
#include "ui_fixture.hpp"

namespace tr::ui {
namespace {

using testing::TempDir;
using testing::UiWorld;
using testing::WorldOptions;

constexpr double kEps = 1e-9;

using TextRendererTest = testing::UiTest;

TEST_F(TextRendererTest, ScalesAndLineHeightsOnA320WideArea) {
  UiWorld world(assets());
  struct Case {
    const std::string& style;
    double scale, lineHeight;
  };
  // The line height is the scale times a source height of 289 for the red styles and 212 for the
  // small ones, for example 0.176 x 289 = 50.864 and 0.16 x 212 = 33.92.
  const Case cases[] = {{LargeRed, 0.21312, 61.59168},    {MedRed, 0.176, 50.864},
                        {SmallYellowHead, 0.16, 33.92},   {SmallYellowBody, 0.128, 27.136},
                        {SmallYellowTiny, 0.096, 20.352}, {SmallBlackHead, 0.176, 37.312},
                        {SmallBlackBody, 0.1216, 25.7792}};
  for (const Case& c : cases) {
    const Charset& cs = world.renderer().charset(c.style);
    EXPECT_NEAR(cs.scale(), c.scale, kEps) << c.style;
    EXPECT_NEAR(cs.lineHeight(), c.lineHeight, kEps) << c.style;
  }
}

TEST_F(TextRendererTest, ScaleFollowsTheVisibleWidthWithItsMargins) {
  WorldOptions o;
  o.pixelWidth = 360;  // a wider screen: 20 units of letterbox either side of the 320 content
  UiWorld world(assets(), o);
  ASSERT_NEAR(world.rt().area().actualWidth(), 360, kEps);
  // The scale comes from the visible 360 and not the 320 of content, giving 0.18 where the
  // unmargined area gives 0.16.
  EXPECT_NEAR(world.renderer().charset(SmallYellowHead).scale(), 360.0 / 100 * 0.5 / 10, kEps);
}

TEST_F(TextRendererTest, GlyphAdjustmentsOfBothFamilies) {
  UiWorld world(assets());
  const Charset& red = world.renderer().charset(MedRed);
  const double r = red.scale();
  // A set advance replaces the frame width as the step to the next glyph. A has none set, so it
  // falls back to its frame width of 136.
  EXPECT_NEAR(red.advance('Y'), 80 * r, kEps);
  EXPECT_NEAR(red.advance('T'), 120 * r, kEps);
  EXPECT_NEAR(red.advance('R'), 100 * r, kEps);
  EXPECT_NEAR(red.advance('A'), 136 * r, kEps);  // the frame width
  EXPECT_NEAR(red.advance(' '), 92 * r, kEps);
  EXPECT_NEAR(red.yOffset('S'), 20 * r, kEps);
  EXPECT_NEAR(red.pairAmount('L', 'T'), -25 * r, kEps);
  // Pair amounts depend on order: L before T is tightened, T before L is left alone.
  EXPECT_EQ(red.pairAmount('T', 'L'), 0);
  EXPECT_FALSE(red.has('1'));
  EXPECT_FALSE(red.has('a'));

  const Charset& small = world.renderer().charset(SmallBlackBody);
  const double s = small.scale();
  const std::pair<char, double> advances[] = {{'%', 95}, {'S', 55}, {'X', 75},
                                              {'U', 75}, {'L', 45}, {'W', 120}};
  for (const auto& [c, a] : advances) EXPECT_NEAR(small.advance(c), a * s, kEps) << c;
  const std::pair<char, double> offsets[] = {
      {'S', 10},  {'{', -20}, {'}', -30}, {'[', -30}, {']', -30}, {'!', -4},   {'?', -8},  {'%', 0},
      {'&', -10}, {':', 20},  {';', 24},  {'.', 50},  {',', 54},  {'\'', -30}, {'"', -30}, {'A', 0}};
  // Offsets are in source pixels before scaling, and y grows downwards: the full stop is lowered
  // by 50, the quotes are raised by 30. The zeros for % and A check that characters without an
  // offset stay centred.
  for (const auto& [c, o] : offsets) EXPECT_NEAR(small.yOffset(c), o * s, kEps) << c;
  EXPECT_NEAR(small.pairAmount('A', 'T'), -5 * s, kEps);
  EXPECT_NEAR(small.pairAmount('L', 'L'), 10 * s, kEps);
  EXPECT_NEAR(small.advance(' '), 42 * s, kEps);
  // Frames count from 1 in the order of the small font's names: 10 digits, 26 letters, then 21
  // symbols, which puts the star at 56 and the TH suffix last at 57.
  EXPECT_EQ(small.frameOf('*'), 56);
  EXPECT_EQ(small.frameOf(']'), 57);
  EXPECT_FALSE(small.has('a'));
}

TEST_F(TextRendererTest, OrdinalsDrawTheirSuffixGlyphs) {
  UiWorld world(assets());
  // The brace is the character under which the font keeps its ST glyph, so "21{" draws as an
  // ordinal with three glyphs.
  auto t21 =
      makeText(world.renderer(), SmallYellowHead, 0, 0, "21{", HOrigin::LEFT, VOrigin::TOP, LineAlign::LEFT);
  ASSERT_EQ(t21->glyphCount(), 3u);
  EXPECT_EQ(t21->glyphImages()[2]->frame, world.renderer().charset(SmallYellowHead).frameOf('{'));
  auto t4 =
      makeText(world.renderer(), SmallYellowHead, 0, 0, "4]", HOrigin::LEFT, VOrigin::TOP, LineAlign::LEFT);
  ASSERT_EQ(t4->glyphCount(), 2u);
  EXPECT_EQ(t4->glyphImages()[1]->frame, 57);
  // A smaller y is higher on the screen. The suffix has an offset of -30 source pixels, while the
  // digit has none.
  EXPECT_LT(t4->glyphImages()[1]->y, t4->glyphImages()[0]->y);  // raised
}

TEST_F(TextRendererTest, TitleOnlyShowsItsCapitals) {
  UiWorld world(assets());
  const double s = world.renderer().charset(LargeRed).scale();
  // The red style has neither lower-case letters nor digits, so "ay" and "2" are skipped, but both
  // blanks around the 2 still take up room. The line comes to 546 source pixels, about 116 units,
  // and stays well inside the wrap width of 320.
  auto title = world.renderer().newBitmapText(LargeRed, 161.6, 10, "Day 2 OK", HOrigin::CENTER, VOrigin::TOP,
                                              LineAlign::CENTER, 320, -14, -10);
  ASSERT_EQ(title->glyphCount(), 3u);  // D, O, K
  // D, blank, blank, O, K with the spacing between them.
  EXPECT_NEAR(title->lineWidth(1), (138 + 92 + 92 + 139 + 141 - 4 * 14) * s, kEps);
  // The text keeps the string it was given, including the characters that draw nothing.
  EXPECT_EQ(title->textContent(), "Day 2 OK");
  EXPECT_EQ(title->x, 161.6);
}

TEST_F(TextRendererTest, TitleIsCentredUnderTheTopInset) {
  UiWorld world(assets());
  auto title = makeTitle(world.renderer(), world.constants(), 320, LargeRed, "TESSARUNE");
  // The centre is moved right by one percent: 160 x 1.01 = 161.6.
  EXPECT_NEAR(title->x, 320 / 2 * 1.01, kEps);
  EXPECT_EQ(title->y, world.constants().TOP_INSET);
  const double s = world.renderer().charset(LargeRed).scale();
  // T E S S A R U N E with T and R on their set advances, -14 between characters.
  const double width = (120 + 118 + 113 + 113 + 136 + 100 + 136 + 130 + 118 - 8 * 14) * s;
  // Nine letters have eight gaps, so the spacing takes 112 off 1084 and leaves 972 source pixels,
  // about 207.15 units.
  EXPECT_NEAR(title->lineWidth(1), width, kEps);
  // Glyph positions are relative to the text's own origin, so the title's x of 161.6 doesn't
  // appear here. The first step is 120 - 14 = 106 and the glyph sits at its middle.
  EXPECT_NEAR(title->glyphImages()[0]->x, -width / 2 + (120 - 14) * s / 2, kEps);
}

TEST_F(TextRendererTest, TextIsADisplayObject) {
  UiWorld world(assets());
  auto text =
      makeText(world.renderer(), SmallYellowBody, 50, 60, "AB", HOrigin::LEFT, VOrigin::TOP, LineAlign::LEFT);
  EXPECT_EQ(text->parent(), &world.rt().stage());  // until inserted elsewhere
  const double s = world.renderer().charset(SmallYellowBody).scale();
  EXPECT_NEAR(text->width(), (82 + 82) * s, kEps);
  // The measured height covers the drawn glyphs only, 147 source pixels, and not the 212 of the
  // line.
  EXPECT_NEAR(text->height(), 147 * s, kEps);  // B is the taller drawn glyph

  auto group = std::make_shared<platform::Group>();
  world.rt().stage().insert(group);
  // Inserting into a group moves the text off the stage, so it has one parent at a time.
  group->insert(text);
  EXPECT_EQ(text->parent(), group.get());
  // A sibling added after the text gives toFront something to pass; without it the text would be
  // last already.
  auto other = group->add<platform::RectShape>(5, 5);
  text->toFront();
  EXPECT_EQ(group->children().back().get(), text.get());

  text->alpha = 0.5;
  world.rt().transitions().to(text, {.x = 150}, {.timeMs = 1000});
  world.rt().advance(500);
  // The text covers 100 units in 1000 ms, so the tolerance of 4 allows for 40 ms of frame
  // rounding.
  EXPECT_NEAR(text->x, 100, 4);  // halfway, to a frame
  world.rt().advance(600);
  // At 1100 ms the transition is over and x must be exactly the target. Alpha was not among the
  // animated values and keeps what was set before.
  EXPECT_EQ(text->x, 150);
  EXPECT_EQ(text->alpha, 0.5);
}

TEST_F(TextRendererTest, ChangeTextLaysOutOnlyWhenTheTextChanges) {
  UiWorld world(assets());
  auto text =
      makeText(world.renderer(), SmallYellowHead, 0, 0, "12", HOrigin::LEFT, VOrigin::TOP, LineAlign::LEFT);
  const auto layouts = text->layoutCount();
  text->changeText("12");
  EXPECT_EQ(text->layoutCount(), layouts);
  // A number is turned into text before the comparison, and 12.0 becomes "12", so nothing is laid
  // out again.
  text->changeText(12.0);  // the same text, as a number
  EXPECT_EQ(text->layoutCount(), layouts);
  text->changeText(345.0);
  EXPECT_EQ(text->text(), "345");
  EXPECT_EQ(text->glyphCount(), 3u);
  EXPECT_EQ(text->layoutCount(), layouts + 1);
}

TEST_F(TextRendererTest, UpdateGlyphsSwapsInPlace) {
  UiWorld world(assets());
  const Charset& cs = world.renderer().charset(SmallYellowHead);
  auto clock = makeText(world.renderer(), SmallYellowHead, 160, 400, "00:00", HOrigin::CENTER,
                        VOrigin::CENTER, LineAlign::LEFT, 320);
  std::vector<double> xs;
  for (const auto& g : clock->glyphImages()) xs.push_back(g->x);
  const auto layouts = clock->layoutCount();

  clock->updateGlyphs("01:17");
  EXPECT_EQ(clock->layoutCount(), layouts);
  ASSERT_EQ(clock->glyphCount(), 5u);
  // A swap keeps the old glyph centres even where the new digits have other widths, so a running
  // clock doesn't shift sideways.
  for (std::size_t i = 0; i < xs.size(); ++i) EXPECT_EQ(clock->glyphImages()[i]->x, xs[i]) << i;
  EXPECT_EQ(clock->glyphImages()[1]->frame, cs.frameOf('1'));
  EXPECT_EQ(clock->glyphImages()[4]->frame, cs.frameOf('7'));
  // Only the position is kept. The drawn width follows the new frame, 69 source pixels for the 7.
  EXPECT_NEAR(clock->glyphImages()[4]->width, 69 * cs.scale(), kEps);
  EXPECT_EQ(clock->text(), "01:17");

  // Eight characters can't be matched to five glyphs, so this goes through a full layout and
  // raises the count by one.
  clock->updateGlyphs("10:00:00");  // another length: laid out anew
  EXPECT_EQ(clock->layoutCount(), layouts + 1);
  EXPECT_EQ(clock->glyphCount(), 8u);
}

// A blank draws no glyph, so a same-length text holding one cannot be swapped glyph for glyph.
TEST_F(TextRendererTest, UpdateGlyphsWithABlankLaysOutAnew) {
  UiWorld world(assets());
  const Charset& cs = world.renderer().charset(SmallYellowHead);
  auto text =
      makeText(world.renderer(), SmallYellowHead, 0, 0, "AB", HOrigin::LEFT, VOrigin::TOP, LineAlign::LEFT);
  text->updateGlyphs("C ");
  ASSERT_EQ(text->glyphCount(), 1u);
  EXPECT_EQ(text->glyphImages()[0]->frame, cs.frameOf('C'));
  EXPECT_EQ(text->text(), "C ");
  // Both texts have two characters and one glyph, yet the glyph belongs to the first character in
  // one and the second in the other. Matching by index would give it the blank's place in the
  // string instead of the D.
  text->updateGlyphs(" D");
  ASSERT_EQ(text->glyphCount(), 1u);
  EXPECT_EQ(text->glyphImages()[0]->frame, cs.frameOf('D'));
}

TEST_F(TextRendererTest, LineWidthPerLine) {
  UiWorld world(assets());
  const double s = world.renderer().charset(SmallYellowBody).scale();
  auto text = makeText(world.renderer(), SmallYellowBody, 0, 0, "AB|A", HOrigin::LEFT, VOrigin::TOP,
                       LineAlign::CENTER);
  // Lines are numbered from 1, and a number outside the text, such as 0 or 3 here, gives a width
  // of 0 instead of failing.
  EXPECT_EQ(text->lineCount(), 2);
  EXPECT_NEAR(text->lineWidth(1), 164 * s, kEps);
  EXPECT_NEAR(text->lineWidth(2), 82 * s, kEps);
  EXPECT_EQ(text->lineWidth(3), 0);
  EXPECT_EQ(text->lineWidth(0), 0);
}

TEST_F(TextRendererTest, DeleteForgetsAndTakesItOffTheDisplay) {
  UiWorld world(assets());
  const auto before = world.renderer().liveTextCount();
  auto text = makeText(world.renderer(), SmallYellowBody, 0, 0, "HELLO", HOrigin::LEFT, VOrigin::TOP,
                       LineAlign::LEFT);
  EXPECT_EQ(world.renderer().liveTextCount(), before + 1);
  // The test's own pointer keeps the object alive after deletion, which is why its parent and
  // children can still be examined.
  world.renderer().deleteBitmapText(text);
  EXPECT_EQ(world.renderer().liveTextCount(), before);
  EXPECT_EQ(text->parent(), nullptr);
  EXPECT_EQ(text->numChildren(), 0u);
  text->removeSelf();                       // callers do both: harmless
  world.renderer().deleteBitmapText(text);  // and twice
  text->changeText("AGAIN");                // a deleted text stays empty
  EXPECT_EQ(text->numChildren(), 0u);
  EXPECT_EQ(world.renderer().liveTextCount(), before);
}

TEST_F(TextRendererTest, AProbeDeletesItsTextWhenItGoes) {
  UiWorld world(assets());
  const auto before = world.renderer().liveTextCount();
  std::shared_ptr<BitmapText> kept;
  double width = 0;
  {
    const TextProbe probe(world.renderer(), makeText(world.renderer(), SmallYellowBody, 0, 0, "HELLO",
                                                     HOrigin::LEFT, VOrigin::TOP, LineAlign::LEFT));
    width = probe->width();
    // The text just made is the last child of the stage. Holding it here lets the checks after the
    // block see that the probe deleted it, since the object itself survives.
    kept = std::dynamic_pointer_cast<BitmapText>(world.rt().stage().children().back());
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept.get(), probe.operator->());
    EXPECT_EQ(world.renderer().liveTextCount(), before + 1);
  }
  EXPECT_GT(width, 0);
  EXPECT_EQ(world.renderer().liveTextCount(), before);
  EXPECT_TRUE(kept->released());
  EXPECT_EQ(kept->parent(), nullptr);
}

TEST_F(TextRendererTest, UnknownStyleAndMissingFont) {
  UiWorld world(assets());
  EXPECT_THROW(world.renderer().newBitmapText("Comic", 0, 0, "A", HOrigin::LEFT, VOrigin::TOP,
                                              LineAlign::LEFT, 0, 0, 0),
               std::invalid_argument);
  // A font that can't be loaded must leave no half-defined style behind, so the name stays unknown
  // after the exception.
  EXPECT_THROW(world.renderer().defineCharset("Broken", "fonts/absent", "fonts/absent", "AB", 10),
               std::runtime_error);
  EXPECT_FALSE(world.renderer().hasStyle("Broken"));
}

}  // namespace
}  // namespace tr::ui
