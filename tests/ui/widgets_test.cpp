// The widgets against a headless Runtime on a virtual clock, with fixture sheets and fonts.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>

#include "platform/runtime.hpp"
#include "ui/backgrounds.hpp"
#include "ui/button.hpp"
#include "ui/flag_entry.hpp"
#include "ui/graphic_sheets.hpp"
#include "ui/make_text.hpp"
#include "ui/scroller.hpp"
#include "ui/solution_button.hpp"
#include "ui/text_renderer.hpp"
#include "ui/ui.hpp"  // the module header stands on its own
#include "ui_fixture.hpp"

namespace tr::ui {
namespace {

using testing::TempDir;
using testing::UiWorld;
using testing::WorldOptions;

// Makes each widget through a UiWorld (or directly from its parts), moves it on by tapping at
// content coordinates and advancing the virtual clock, then reads back positions, alphas, child
// order and counters. Timers run only when a test calls advance, so a step can be checked just
// before and just after it is due. Child order matters because later children lie above earlier
// ones. The button tests share one world and one view on its stage through ButtonTest. Plain text
// functions are tested without a world. Positions found by arithmetic are compared within kEps.
constexpr double kEps = 1e-9;

using WidgetsTest = testing::UiTest;

// ---- backgrounds

struct GridCase {
  // The grid is made of whole 20-unit tiles, rounded up to cover the area and then centred on it.
  // Width 330 needs 17 columns, which span 340, so the first starts at (330 - 340) / 2 = -5.
  // Height 479 needs 24 rows, which span 480, so the first starts at -0.5.
  double width, height;
  int columns, rows;
  double x0, y0;
};

TEST_F(WidgetsTest, BackgroundTilesCoverTheAreaCentred) {
  UiWorld world(assets());
  const GridCase cases[] = {
      {320, 480, 16, 24, 0, 0}, {330, 480, 17, 24, -5, 0}, {270, 479, 14, 24, -5, -0.5}};
  for (const GridCase& c : cases) {
    auto bg = world.background(c.width, c.height);
    // Child 0 is the plain fill and the tiles follow it, which is why the loop below starts at 1.
    ASSERT_EQ(bg->numChildren(), static_cast<std::size_t>(1 + c.columns * c.rows)) << c.width;
    auto* fill = dynamic_cast<platform::RectShape*>(bg->children()[0].get());
    ASSERT_TRUE(fill);
    EXPECT_EQ(fill->width, c.width);
    EXPECT_EQ(fill->anchorX, 0);
    EXPECT_EQ(fill->fill.b, world.constants().COLORS.at("BACKGROUND_LETTER_FILL").b);

    // A set drops duplicates, so its size falls short of the tile count if two tiles share a cell.
    // Pairs sort by x and then y, which makes the first entry the top left tile and the last one
    // the bottom right.
    std::set<std::pair<double, double>> corners;
    std::set<std::string> keys;
    for (std::size_t i = 1; i < bg->numChildren(); ++i) {
      auto* tile = dynamic_cast<platform::Image*>(bg->children()[i].get());
      ASSERT_TRUE(tile);
      EXPECT_EQ(tile->width, 20);
      EXPECT_EQ(tile->anchorX, 0);
      EXPECT_EQ(tile->anchorY, 0);
      EXPECT_EQ(tile->sheet, world.sheets().sheetImage("BACKGROUND_LETTER_TILES"));
      corners.insert({tile->x, tile->y});
    }
    EXPECT_EQ(corners.size(), static_cast<std::size_t>(c.columns * c.rows));  // one tile per cell
    EXPECT_EQ(*corners.begin(), std::make_pair(c.x0, c.y0)) << c.width;
    EXPECT_EQ(*corners.rbegin(), std::make_pair(c.x0 + (c.columns - 1) * 20.0, c.y0 + (c.rows - 1) * 20.0));
  }
}

TEST_F(WidgetsTest, BackgroundLettersAreRandomEachCall) {
  UiWorld world(assets());
  // Collects the frame number of each tile, skipping child 0. The unchecked cast relies on every
  // later child being an Image, which the test above checks with dynamic_cast.
  auto frames = [](const platform::Group& g) {
    std::vector<int> f;
    for (std::size_t i = 1; i < g.numChildren(); ++i)
      f.push_back(static_cast<platform::Image&>(*g.children()[i]).frame);
    return f;
  };
  auto a = frames(*world.background(320, 480));
  auto b = frames(*world.background(320, 480));
  // Two sets of 384 random letters could match by chance, but the odds are negligible. The next
  // check catches a generator that changes between calls yet keeps drawing the same few letters.
  EXPECT_NE(a, b);
  EXPECT_GT(std::set<int>(a.begin(), a.end()).size(), 20u);  // 384 draws from 26 letters
}

TEST_F(WidgetsTest, PopupGridLinesAreCentredOnTheArea) {
  UiWorld world(assets());
  // Lines are laid out from the middle in steps of 16 and kept while they are within the area. For
  // 100 the middle is 50, which gives 50, 34, 18, 2 on one side and 66, 82, 98 on the other. For
  // 50 the middle is 25, so only 9 and 41 join it.
  EXPECT_EQ(popupGridLines(100, 16), (std::vector<double>{2, 18, 34, 50, 66, 82, 98}));
  EXPECT_EQ(popupGridLines(50, 16), (std::vector<double>{9, 25, 41}));
  EXPECT_EQ(popupGridLines(32, 16), (std::vector<double>{0, 16, 32}));  // both edges count

  auto bg = world.popupBackground(100, 50);
  // One paper rectangle, 7 lines spaced along the width of 100 and 3 along the height of 50. The
  // lines down the area come first as children 1 to 7, so child 8 is the first line across.
  ASSERT_EQ(bg->numChildren(), 1u + 7 + 3);
  auto* paper = dynamic_cast<platform::RectShape*>(bg->children()[0].get());
  ASSERT_TRUE(paper);
  EXPECT_EQ(paper->fill.r, world.constants().COLORS.at("YELLOW_BACKGROUND").r);
  auto* first = dynamic_cast<platform::LineShape*>(bg->children()[1].get());
  ASSERT_TRUE(first);
  EXPECT_EQ(first->points[0].x, 2);
  EXPECT_EQ(first->points[0].y, 0);
  EXPECT_EQ(first->points[1].y, 50);
  EXPECT_EQ(first->strokeWidth, 1);
  EXPECT_EQ(first->stroke.g, world.constants().COLORS.at("LIGHT_ORANGE").g);
  auto* across = dynamic_cast<platform::LineShape*>(bg->children()[8].get());
  ASSERT_TRUE(across);
  EXPECT_EQ(across->points[0].y, 9);
  EXPECT_EQ(across->points[1].x, 100);
}

// ---- scroller

TEST(ScrollerTexts, CountdownAndDate) {
  // The time left is rounded up to whole minutes until it passes 5 hours, then to whole hours. 61
  // seconds gives 2 minutes and 18000 is still 300 minutes, while 18001 is just over 5 hours and
  // becomes 6 hours.
  const double march21 = 1711022400;  // 2024-03-21 12:00 UTC
  const std::pair<std::int64_t, const char*> cases[] = {{30, "1 MINUTE"},   {60, "1 MINUTE"},
                                                        {61, "2 MINUTES"},  {18000, "300 MINUTES"},
                                                        {18001, "6 HOURS"}, {86400, "24 HOURS"}};
  for (const auto& [left, expected] : cases)
    EXPECT_EQ(scrollerTextsAt(march21, left).countdownGMT, expected) << left;
  // The character after the day number depends on the day: 1, 21 and 31 take "{" and 13 takes "]".
  // The January and December times are the first and last seconds of 2024 in UTC, so a shift into
  // local time would show the wrong day.
  EXPECT_EQ(scrollerTextsAt(march21, 1).dateGMT, "21{ MARCH 2024 GMT");
  EXPECT_EQ(scrollerTextsAt(1704067200, 1).dateGMT, "1{ JANUARY 2024 GMT");
  EXPECT_EQ(scrollerTextsAt(1735689599, 1).dateGMT, "31{ DECEMBER 2024 GMT");
  EXPECT_EQ(scrollerTextsAt(1709251200 + 86400 * 12, 1).dateGMT, "13] MARCH 2024 GMT");
}

TEST(ScrollerTexts, Difficulty) {
  // An absent, empty or "MEDIUM" difficulty is shown as AVERAGE. The match is case sensitive, and
  // other values pass through unchanged, as the lower-case "medium" shows.
  EXPECT_EQ(shownDifficulty(std::nullopt), "AVERAGE");
  EXPECT_EQ(shownDifficulty(""), "AVERAGE");
  EXPECT_EQ(shownDifficulty("MEDIUM"), "AVERAGE");
  EXPECT_EQ(shownDifficulty("HARD"), "HARD");
  EXPECT_EQ(shownDifficulty("medium"), "medium");
}

TEST_F(WidgetsTest, ScrollerLineStartsWithTheDateCentredAndEndsWhereItBegan) {
  WorldOptions o;
  o.startEpochSeconds = 1711022400 + 12 * 3600 - 30;  // 30 s before midnight of 21 March
  UiWorld world(assets(), o);
  // Counted before the line is made, because making it also creates temporary texts to measure
  // widths. Exactly one more live text afterwards means that each of those was deleted.
  const auto textsBefore = world.renderer().liveTextCount();
  ScrollerHolder holder;
  EXPECT_TRUE(world.scroller(40, holder, 1, std::string("MEDIUM")));
  EXPECT_EQ(world.renderer().liveTextCount(), textsBefore + 1);  // the measuring texts are gone
  ASSERT_EQ(holder.count(1), 1u);
  const ScrollerLine& line = holder[1];

  // Rebuild the expected text from its parts.
  auto width = [&](const std::string& t) {
    // Measures a string the way the line does, in the same style and through the same renderer.
    // The width must be read before the probe is deleted, and the probe must be deleted so that it
    // does not stay among the live texts.
    auto probe =
        makeText(world.renderer(), SmallYellowHead, 0, 0, t, HOrigin::LEFT, VOrigin::TOP, LineAlign::CENTER);
    const double w = probe->lineWidth(1);
    world.renderer().deleteBitmapText(probe);
    return w;
  };
  const std::string date = "21{ MARCH 2024 GMT";
  // The number of plus signs on each side that fills the content width of 320 around the date,
  // rounded up. If the date were 200 wide and " +" were 15, n would be (320 - 200) / 30 = 4.
  const int n = static_cast<int>(std::ceil((320 - width(date)) / (2 * width(" +"))));
  ASSERT_GT(n, 0);
  std::string pad, lead;
  for (int i = 0; i < n; ++i) pad += " +", lead += "+ ";
  const std::string padded = lead + date + pad;
  // The line both opens and closes with the padded date. That lets it jump from its end position
  // back to its start without a visible change.
  EXPECT_EQ(line.text->text(),
            padded + " DIFFICULTY: AVERAGE" + pad + " TIME UNTIL NEXT ANAGRAM: 1 MINUTE " + padded);
  EXPECT_NEAR(line.text->x, (320 - width(padded)) / 2, kEps);
  EXPECT_EQ(line.text->y, 40);
  // The x at which the closing date stands where the opening one began. The text has to move left
  // by its full width less one padded date, so this is the start x minus that distance.
  EXPECT_NEAR(line.backToStartX, line.text->x - (line.text->lineWidth(1) - width(padded)), kEps);
  EXPECT_LT(line.backToStartX, 0);

  // The trailing padded date's first glyph stands at backToStartX where the leading one's stood at x.
  const auto& glyphs = line.text->glyphImages();
  // Spaces have no glyph image, so one padded date counts 2n plus signs and the 15 other
  // characters of the date. Counting that many back from the end finds the first glyph of the
  // closing date.
  const std::size_t perDate = static_cast<std::size_t>(2 * n) + 15;  // "+" x 2n and "21{MARCH2024GMT"
  ASSERT_GT(glyphs.size(), perDate);
  const double leadFirst = line.text->x + glyphs.front()->x;
  const double trailFirst = line.backToStartX + glyphs[glyphs.size() - perDate]->x;
  EXPECT_NEAR(trailFirst, leadFirst, 1e-6);
}

TEST_F(WidgetsTest, ScrollerAtFiveHoursAndOneSecond) {
  WorldOptions o;
  // Starting 18001 seconds before midnight puts the countdown one second past the point where it
  // changes from minutes to hours. This checks that the line takes its time from the runtime's
  // clock.
  o.startEpochSeconds = 1711022400 + 12 * 3600 - 18001;
  UiWorld world(assets(), o);
  ScrollerHolder holder;
  world.scroller(40, holder, 2, std::nullopt);
  const std::string& t = holder[2].text->text();
  EXPECT_NE(t.find(" TIME UNTIL NEXT ANAGRAM: 6 HOURS "), std::string::npos);
  EXPECT_NE(t.find(" DIFFICULTY: AVERAGE"), std::string::npos);
}

// ---- buttons

class ButtonTest : public WidgetsTest {
 protected:
  void SetUp() override {
    world_ = std::make_unique<UiWorld>(assets());
    // The view has to be on the stage for taps to reach the buttons made in it.
    view_ = std::make_shared<platform::Group>();
    world_->rt().stage().insert(view_);
  }
  void TearDown() override {
    // The view is let go before the world, so the fixture holds no display object once the runtime
    // and its stage are gone.
    view_.reset();
    world_.reset();
  }
  void tapAt(double x, double y) { world_->tap(x, y); }
  void advance(double ms) { world_->rt().advance(ms); }
  std::unique_ptr<UiWorld> world_;
  std::shared_ptr<platform::Group> view_;
};

// A button made while the sounds are still loading (the first screen's) is silent until they are
// in, and sounds from then on.
TEST_F(ButtonTest, ItsTapSoundIsTheOneLoadedWhenTapped) {
  ASSERT_TRUE(world_->globals().Sounds);
  std::optional<shell::SoundSet> loaded = std::move(world_->globals().Sounds);
  // Moving from an optional leaves it engaged with a moved-from value. The reset is what makes it
  // empty, as it is while sounds are still loading.
  world_->globals().Sounds.reset();
  auto b = makeButton(world_->buttonParts(), view_.get(), "hint", 100, 200, 40, 40, [] {});
  // The button is placed by its centre, so a 40 by 40 button at (100, 200) reaches from 80 to 120
  // and from 180 to 220. The tap lands 10 units off centre and still counts.
  tapAt(110, 190);
  advance(200);
  EXPECT_EQ(world_->soundsPlayed(), 0);
  world_->globals().Sounds = std::move(loaded);
  tapAt(110, 190);
  EXPECT_EQ(world_->soundsPlayed(), 1);
}

TEST_F(ButtonTest, OneStateTapFlashesThenActs) {
  int calls = 0;
  auto b = makeButton(world_->buttonParts(), view_.get(), "hint", 100, 200, 40, 40, [&] { ++calls; });
  EXPECT_EQ(b->getPosition().x, 100);
  EXPECT_EQ(b->getPosition().w, 40);
  EXPECT_EQ(b->getPosition().r, 6);
  auto highlight = b->highlight();
  ASSERT_TRUE(highlight);
  EXPECT_EQ(highlight->alpha, 0);
  EXPECT_EQ(highlight->cornerRadius, 6);
  EXPECT_EQ(view_->children().back(), highlight);  // above the image

  tapAt(110, 190);
  EXPECT_EQ(world_->soundsPlayed(), 1);
  // The sound and the highlight come at once with the tap. The highlight goes at 100 ms and the
  // action runs 50 ms later, at 150 ms. The advances of 99, 1, 49 and 1 test both sides of each
  // moment.
  EXPECT_EQ(highlight->alpha, 0.1);
  advance(99);
  EXPECT_EQ(highlight->alpha, 0.1);
  advance(1);
  EXPECT_EQ(highlight->alpha, 0);
  EXPECT_EQ(calls, 0);
  advance(49);
  EXPECT_EQ(calls, 0);
  advance(1);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(b->state(), 1);  // no second state
  EXPECT_EQ(b->image1()->alpha, 1);
}

TEST_F(ButtonTest, TwoStatesSwapAndCallTheTappedStatesAction) {
  std::vector<std::string> calls;
  auto b = makeButton(world_->buttonParts(), view_.get(), "soundon", 50, 50, 40, 40,
                      [&] { calls.push_back("off"); },
                      {"soundoff", [&] { calls.push_back("on"); }, std::nullopt, {}});
  EXPECT_EQ(b->image2()->alpha, 0);
  tapAt(50, 50);
  advance(100);
  // The images swap at 100 ms but the action runs at 150 ms, when the button is already in its new
  // state. The action must therefore be the one of the state that was tapped, not of the state now
  // shown.
  EXPECT_EQ(b->state(), 2);  // swapped when the flash ends
  EXPECT_EQ(b->image1()->alpha, 0);
  EXPECT_EQ(b->image2()->alpha, 1);
  EXPECT_TRUE(calls.empty());
  advance(50);
  EXPECT_EQ(calls, (std::vector<std::string>{"off"}));

  tapAt(50, 50);  // now the second image takes the tap
  advance(150);
  EXPECT_EQ(calls, (std::vector<std::string>{"off", "on"}));
  EXPECT_EQ(b->state(), 1);
  EXPECT_EQ(b->image1()->alpha, 1);
  EXPECT_EQ(b->image2()->alpha, 0);
}

TEST_F(ButtonTest, OffStartsInTheSecondState) {
  std::vector<std::string> calls;
  auto b = makeButton(world_->buttonParts(), view_.get(), "soundon", 50, 50, 40, 40,
                      [&] { calls.push_back("first"); },
                      {"soundoff", [&] { calls.push_back("second"); }, "off", {}});
  // "off" only chooses the starting state. The first tap then runs the second state's action and
  // brings the button back to state 1.
  EXPECT_EQ(b->state(), 2);
  EXPECT_EQ(b->image1()->alpha, 0);
  EXPECT_EQ(b->image2()->alpha, 1);
  tapAt(50, 50);
  advance(150);
  EXPECT_EQ(calls, (std::vector<std::string>{"second"}));
  EXPECT_EQ(b->state(), 1);
}

TEST_F(ButtonTest, TwoQuickTapsRunTwice) {
  int calls = 0;
  makeButton(world_->buttonParts(), view_.get(), "close", 50, 50, 40, 40, [&] { ++calls; });
  tapAt(50, 50);
  // The second tap comes while the first one's flash is still running. Each tap keeps its own
  // pending action, due at 150 ms and 180 ms, so neither replaces the other.
  advance(30);
  tapAt(50, 50);
  advance(200);
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(world_->soundsPlayed(), 2);
}

TEST_F(ButtonTest, InactiveCoverIgnoresTaps) {
  int calls = 0;
  auto b = makeButton(world_->buttonParts(), view_.get(), "recall", 80, 90, 40, 30, [&] { ++calls; });
  b->inactive();
  auto grey = b->grey();
  ASSERT_TRUE(grey);
  // The cover is 2 units larger than the 40 by 30 button in each direction and has the same
  // centre. While it is there, a tap gives no flash, no sound and no action.
  EXPECT_EQ(grey->width, 42);
  EXPECT_EQ(grey->height, 32);
  EXPECT_EQ(grey->cornerRadius, 6);
  EXPECT_EQ(grey->alpha, 0.3);
  EXPECT_EQ(grey->fill.r, 0);
  EXPECT_EQ(grey->x, 80);
  EXPECT_EQ(grey->parent(), view_.get());
  tapAt(80, 90);
  advance(200);
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(world_->soundsPlayed(), 0);
  EXPECT_EQ(b->highlight()->alpha, 0);

  b->active();
  EXPECT_EQ(grey->parent(), nullptr);
  EXPECT_FALSE(b->grey());
  tapAt(80, 90);
  advance(200);
  EXPECT_EQ(calls, 1);
  b->active();  // without a cover nothing else happens
  EXPECT_FALSE(b->isInactive());
}

TEST_F(ButtonTest, WithoutAGroupItCannotBeMadeInactive) {
  int calls = 0;
  auto b = makeButton(world_->buttonParts(), nullptr, "share", 200, 300, 40, 40, [&] { ++calls; });
  // With no group given, the images go straight onto the stage. The grey cover needs a group to go
  // into, so inactive() does nothing here and the button keeps working.
  EXPECT_EQ(b->image1()->parent(), &world_->rt().stage());
  b->inactive();
  EXPECT_FALSE(b->isInactive());
  EXPECT_FALSE(b->grey());
  tapAt(200, 300);
  advance(150);
  EXPECT_EQ(calls, 1);
}

TEST_F(ButtonTest, TapsAreIgnoredWhileTheMakerSaysSo) {
  bool ignore = true;  // as while a new day's puzzle is due
  int calls = 0;
  ButtonOptions options;
  // The function is asked at each tap, not once when the button is made, so changing the captured
  // flag takes effect on the next tap. It is asked before the sound is played, as the count of 0
  // shows.
  options.ignoreTaps = [&] { return ignore; };
  auto b = makeButton(
      world_->buttonParts(), view_.get(), "close", 50, 50, 40, 40, [&] { ++calls; }, options);
  tapAt(50, 50);
  advance(200);
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(world_->soundsPlayed(), 0);
  ignore = false;
  tapAt(50, 50);
  advance(200);
  EXPECT_EQ(calls, 1);
}

TEST_F(ButtonTest, AButtonLeftAloneStaysAliveWithItsView) {
  int calls = 0;
  // The returned handle is dropped at once, so only what hangs in the view can keep the button
  // alive until its action runs.
  makeButton(world_->buttonParts(), view_.get(), "close", 50, 50, 40, 40,
             [&] { ++calls; });  // handle dropped at once
  tapAt(50, 50);
  advance(150);
  EXPECT_EQ(calls, 1);
}

TEST_F(ButtonTest, CleanupCancelsThePendingAction) {
  int calls = 0;
  auto b = makeButton(world_->buttonParts(), view_.get(), "close", 50, 50, 40, 40, [&] { ++calls; });
  tapAt(50, 50);
  // At 120 ms the flash ended 20 ms ago and the action is due in 30 ms. Cleanup drops that action
  // but leaves the button ready for the next tap.
  advance(120);  // flash over, action pending
  b->cleanup();
  advance(100);
  EXPECT_EQ(calls, 0);
  tapAt(50, 50);  // the button still works afterwards
  advance(150);
  EXPECT_EQ(calls, 1);
}

TEST_F(ButtonTest, ADiscardedViewCancelsThePendingAction) {
  int calls = 0;
  std::weak_ptr<Button> weak;
  {
    auto b = makeButton(world_->buttonParts(), view_.get(), "close", 50, 50, 40, 40, [&] { ++calls; });
    // The inner scope drops the only strong handle held by the test, which leaves the view as the
    // button's keeper.
    weak = b;
  }
  tapAt(50, 50);
  // The stage and the fixture each hold the view, so both have to let go before it is destroyed.
  // The button must expire at once although its flash is still pending, which shows that a waiting
  // timer does not keep it alive.
  view_->removeSelf();
  view_.reset();
  EXPECT_TRUE(weak.expired());
  advance(200);
  EXPECT_EQ(calls, 0);
}

// A scene that keeps the button in its state record beyond the visit: the view going is enough.
TEST_F(ButtonTest, AKeptButtonDoesNotActAfterItsViewIsGone) {
  int calls = 0;
  auto b = makeButton(world_->buttonParts(), view_.get(), "soundon", 50, 50, 40, 40, [&] { ++calls; },
                      {"soundoff", [&] { ++calls; }, std::nullopt, {}});
  tapAt(50, 50);
  advance(120);   // flash over, action pending
  tapAt(50, 50);  // and a second tap whose flash is still running
  view_->removeSelf();
  view_.reset();
  // The button outlives its view here but does not own its images, so they are already gone.
  // Anything still due would have to work without them.
  ASSERT_FALSE(b->image1());
  // The first tap's action was due at 150 ms. The second tap came at 120 ms, so its flash would
  // end at 220 ms and its action run at 270 ms. Advancing to 420 ms passes all of them.
  advance(300);
  EXPECT_EQ(calls, 0);
}

// ---- flag rows

TEST_F(WidgetsTest, FlagRowWithAFlag) {
  UiWorld world(assets());
  TextList texts;
  const FlagEntry row = world.flagEntry("US", "united states", 1234, 160, 100, &texts);
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0], row.label);
  EXPECT_EQ(row.label->text(), "UNITED STATES 1,234");
  EXPECT_EQ(row.label->styleName(), SmallYellowBody);
  ASSERT_TRUE(row.flag);
  EXPECT_EQ(row.flag->sheet, world.sheets().sheetImage("FLAGS"));
  EXPECT_EQ(row.flag->width, 18);
  EXPECT_EQ(row.flag->anchorX, 0);

  const double labelWidth = row.label->width();
  // The row is the 18-unit flag, a gap of 9 and the label, centred as a whole on x = 160. The
  // label therefore starts 27 units after the row's left edge.
  EXPECT_NEAR(row.width(), 18 + 9 + labelWidth, kEps);
  const double left = 160 - row.width() / 2;
  EXPECT_NEAR(row.flag->x, left, kEps);
  // The flag hangs a tenth of the label's height below the label's top. With a label 20 high it
  // would stand at 102, so the row's height has to allow for the flag's lower edge as well.
  EXPECT_NEAR(row.flag->y, 100 + row.label->height() * 0.1, kEps);
  EXPECT_NEAR(row.label->x, left + 27, kEps);
  EXPECT_EQ(row.label->y, 100);
  // Tall enough for the label and for the flag that hangs below its top.
  EXPECT_GE(row.height(), row.label->height());
  EXPECT_GE(100 + row.height(), row.flag->y + row.flag->height);
  ASSERT_EQ(row.group()->numChildren(), 2u);
  EXPECT_EQ(row.group()->children()[0], row.label);
  EXPECT_EQ(row.group()->children()[1], row.flag);  // above the label
}

TEST_F(WidgetsTest, FlagRowWithoutAFlagIsItsLabelCentred) {
  UiWorld world(assets());
  TextList texts;
  const FlagEntry row =
      world.flagEntry("zz", "Nowhere", std::string("12345"), 160, 100, &texts, SmallBlackBody);
  // There is no "zz" frame in the flag sheet, so the row has no flag and leaves out the gap too.
  // The count is given as a string here and still gets its thousands separator.
  EXPECT_FALSE(row.flag);
  EXPECT_EQ(row.label->text(), "NOWHERE 12,345");
  EXPECT_EQ(row.width(), row.label->width());
  EXPECT_NEAR(row.label->x, 160 - row.label->width() / 2, kEps);
  ASSERT_EQ(row.group()->numChildren(), 1u);
  EXPECT_EQ(row.label->styleName(), SmallBlackBody);
}

// Where a row draws, in the coordinates it was placed in: the label's glyphs and the flag.
platform::Bounds inkOf(const FlagEntry& row) {
  // The glyph extent is in the label's own unscaled units, so it is multiplied by the label's
  // scale before the label's position is added. Without that, a shrunken label would seem larger
  // than it is drawn.
  const platform::Bounds e = row.label->glyphExtent();
  platform::Bounds ink{row.label->x + e.xMin * row.label->xScale, row.label->y + e.yMin * row.label->yScale,
                       row.label->x + e.xMax * row.label->xScale, row.label->y + e.yMax * row.label->yScale};
  if (row.flag) {
    ink =
        ink.united({row.flag->x, row.flag->y, row.flag->x + row.flag->width, row.flag->y + row.flag->height});
  }
  return ink;
}

// Rows stacked by their height never overlap, with a flag larger than the label (as on tall
// phones) too, and the pitch is the same whatever the letters shown.
TEST_F(WidgetsTest, StackedFlagRowsCoverTheirFlagAndKeepOnePitch) {
  UiWorld world(assets());
  auto& gsi = world.sheets();
  struct Row {
    const char* code;
    const char* name;
    const char* count;
  };
  const Row rows[] = {{"us", "united states", "1234"},
                      {"fr", "france", "12"},
                      {"gb", "quay", "5"},
                      {"zz", "nowhere", "1000000"}};
  for (const std::string& style : {SmallYellowBody, SmallBlackBody}) {
    // The larger flag is taller than the usual one, so the row's height has to come from the flag
    // and not just the label. makeFlagEntry is called directly because the world's helper takes no
    // flag size.
    for (const double flagSize : {18.0, 30.0}) {
      SCOPED_TRACE(style + " flag " + std::to_string(flagSize));
      TextList texts;
      std::optional<double> pitch;
      double y = 100;
      for (const Row& r : rows) {
        const FlagEntry row =
            makeFlagEntry(gsi, world.renderer(), flagSize, r.code, r.name, r.count, 160, y, &texts, style);
        const platform::Bounds ink = inkOf(row);
        EXPECT_GE(ink.yMin, y - kEps) << r.name;
        EXPECT_LE(ink.yMax, y + row.height() + kEps) << r.name;
        if (row.flag) {
          // The first row with a flag sets the pitch for this style and flag size. Rows without a
          // flag are checked for covering their ink but not held to the same height.
          if (!pitch) pitch = row.height();
          EXPECT_NEAR(row.height(), *pitch, kEps) << r.name;
        }
        y += row.height();
      }
    }
  }
}

// A row wider than its space shrinks its label to fit, flag and count included; a row that fits
// is drawn at full size.
TEST_F(WidgetsTest, FlagRowTooWideForItsSpaceShrinksItsLabel) {
  UiWorld world(assets());
  const std::string longName = "South Georgia and the South Sandwich Islands";
  struct Case {
    std::string code, name;
    std::optional<double> space;  // absent: the content width less the edge gaps
    double expectedSpace;
  };
  const double edge = world.constants().EDGE_GAP;
  const Case cases[] = {
      {"gb", longName, std::nullopt, 320 - 2 * edge},
      {"zz", longName, std::nullopt, 320 - 2 * edge},  // no flag: the label alone
      {"gb", longName, 200, 200},
      {"fr", "france", 80, 80},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code + " " + c.name);
    TextList texts;
    const FlagEntry row =
        world.flagEntry(c.code, c.name, 1234567, 160, 100, &texts, SmallYellowBody, c.space);
    EXPECT_TRUE(row.label->text().ends_with(" 1,234,567")) << row.label->text();  // nothing cut off
    // Each character except a space has one glyph. "FRANCE 1,234,567" has 16 characters and a
    // single space, the one before the count, so 15 glyphs are expected. A shortened label would
    // have fewer.
    EXPECT_EQ(row.label->glyphCount(),
              row.label->text().size() - std::count(c.name.begin(), c.name.end(), ' ') - 1);
    EXPECT_LE(row.width(), c.expectedSpace + kEps);
    // A glyph's ink may overhang its pen position by a fraction of a unit.
    const platform::Bounds ink = inkOf(row);
    EXPECT_GE(ink.xMin, 160 - c.expectedSpace / 2 - 1);
    EXPECT_LE(ink.xMax, 160 + c.expectedSpace / 2 + 1);
    EXPECT_LT(row.label->xScale, 1);
    // Both directions shrink by the same factor, so the letters keep their proportions.
    EXPECT_EQ(row.label->xScale, row.label->yScale);
    EXPECT_LE(ink.yMax, 100 + row.height() + kEps);
  }
  TextList texts;
  const FlagEntry fits = world.flagEntry("fr", "france", 12, 160, 100, &texts);
  EXPECT_EQ(fits.label->xScale, 1);
}

TEST_F(WidgetsTest, FlagRowNeedsATextList) {
  UiWorld world(assets());
  // A missing text list stops the program with this message. EXPECT_DEATH runs the call in a child
  // process, so the test run itself goes on.
  EXPECT_DEATH(world.flagEntry("us", "X", 1, 0, 0, nullptr), "Must have textObjects stash");
}

// ---- solution rows

TEST_F(WidgetsTest, SolutionRowGeometry) {
  UiWorld world(assets());
  const double S = world.constants().SOLUTION_TILE_SIZE, H = world.constants().HAND_BUTTON_SIZE;
  ASSERT_GT(S, 0);
  const SolutionRow row = world.solutionButton({"ANGLERS", "(NOUN) people who fish", 12}, 200, {});
  EXPECT_NEAR(row.height(), S * 1.4, kEps);
  EXPECT_EQ(row.sol, "ANGLERS");
  // The seven tiles are centred on 160, and m is the extra size of the tap plate, half of it on
  // each side. With S = 30 and H = 20, left is 55 and m is 12, so the plate starts at 55 - 6 - 30
  // = 19 and ends at 19 + 252 = 271, which is 6 past the last tile. The row height of 1.4 S equals
  // the plate's height, so plates of rows stacked by height meet without overlapping.
  const double m = 0.4 * S, left = 160 - 7 * S / 2;
  ASSERT_EQ(row.getGroup()->numChildren(), 1u + 1 + 7);
  EXPECT_EQ(row.getGroup()->children()[0], row.tapPlate);
  EXPECT_NEAR(row.tapPlate->x, left - m / 2 - 1.5 * H, kEps);
  EXPECT_NEAR(row.tapPlate->y, 200 - m / 2, kEps);
  EXPECT_NEAR(row.tapPlate->width, 7 * S + 1.5 * H + m, kEps);
  EXPECT_NEAR(row.tapPlate->height, S + m, kEps);
  // The plate is never drawn but must still take taps, so that the whole row responds, including
  // the gap between hand and tiles.
  EXPECT_FALSE(row.tapPlate->isVisible);
  EXPECT_TRUE(row.tapPlate->isHitTestable);
  EXPECT_NEAR(row.hand->x, left - 1.5 * H, kEps);
  EXPECT_NEAR(row.hand->y, 200 + (S - H) / 2, kEps);
  EXPECT_EQ(row.hand->width, H);
  for (int i = 0; i < 7; ++i) {
    auto& tile = static_cast<platform::Image&>(*row.getGroup()->children()[2 + i]);
    EXPECT_NEAR(tile.x, left + i * S, kEps);
    EXPECT_EQ(tile.y, 200);
    EXPECT_EQ(tile.width, S);
    // Frames count from 1 in alphabetical order, so A is frame 1 and S is frame 19.
    EXPECT_EQ(tile.frame, std::string("ANGLERS")[i] - 'A' + 1);
  }
}

TEST_F(WidgetsTest, SolutionRowTapOpensTheDefinition) {
  UiWorld world(assets());
  struct Opened {
    std::string word;
    std::optional<std::string> subhead;
    std::string def;
  };
  std::vector<Opened> opened;
  auto open = [&](const std::string& w, const std::optional<std::string>& s, const std::string& d) {
    opened.push_back({w, s, d});
  };
  const SolutionRow counted = world.solutionButton({"ANGLERS", "(NOUN) fishers", 1234}, 100, open);
  // A count of -1 means that there is no count to show, so the definition opens without a subhead.
  const SolutionRow local = world.solutionButton({"LARGENS", "(VERB) grows", -1}, 200, open);
  world.rt().stage().insert(counted.getGroup());
  world.rt().stage().insert(local.getGroup());

  // x = 160 is the middle of the fourth of seven tiles. A tap there must open the definition just
  // as one on the hand does.
  world.tap(160, 100 + world.constants().SOLUTION_TILE_SIZE / 2);  // over a tile
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0].word, "ANGLERS");
  EXPECT_EQ(opened[0].subhead, "completed with this; 1,234.");
  EXPECT_EQ(opened[0].def, "(NOUN) fishers");

  world.tap(local.hand->x + 2, local.hand->y + 2);  // over the hand
  ASSERT_EQ(opened.size(), 2u);
  EXPECT_EQ(opened[1].word, "LARGENS");
  EXPECT_EQ(opened[1].subhead, std::nullopt);

  // Both rows were made while the puzzle was held. The tap is still ignored, so the check for a
  // new day is made at each tap and not when the row is made.
  world.globals().puzzle.reset();  // a new day's puzzle is due
  world.tap(160, 100 + world.constants().SOLUTION_TILE_SIZE / 2);
  EXPECT_EQ(opened.size(), 2u);
}

TEST(SolutionSubhead, FromTheCount) {
  // Zero is a real count and gets a subhead. Only the negative value gives none.
  EXPECT_EQ(solutionSubhead(0), "completed with this; 0.");
  EXPECT_EQ(solutionSubhead(1234), "completed with this; 1,234.");
  EXPECT_EQ(solutionSubhead(-1), std::nullopt);
}

}  // namespace
}  // namespace tr::ui
