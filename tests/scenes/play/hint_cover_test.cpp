// The hint cover: its polygon for each step, and its 72-second count with the sounds, on the
// virtual clock over the launched game.
#include "scenes/play/hint_cover.hpp"

#include <gtest/gtest.h>

#include "play_world.hpp"

namespace tr::testing {
namespace {

using platform::Point;
using scenes::hintCoverPolygon;

// A 40 x 40 button at (50, 100): the outline runs from x 28 to 72 and y 78 to 122, and the
// 30-degree offsets from the centre are 20 tan 30 = 11.55.
const ui::ButtonPosition kButton{50, 100, 40, 40, 6};

void expectPoint(const Point& p, double x, double y) {
  EXPECT_NEAR(p.x, x, 1e-9);
  EXPECT_NEAR(p.y, y, 1e-9);
}

TEST(HintCoverPolygon, StepOneIsTheWedgeFromTwelveToEleven) {
  const auto v = hintCoverPolygon(kButton, 1);
  // x 50 down to 38, the first below 50 - 11.55, then the centre.
  ASSERT_EQ(v.size(), 14u);
  expectPoint(v.front(), 50, 78);
  expectPoint(v[12], 38, 78);
  expectPoint(v.back(), 50, 100);
}

TEST(HintCoverPolygon, StepSixCoversTheLeftHalf) {
  const auto v = hintCoverPolygon(kButton, 6);
  ASSERT_EQ(v.size(), 47u);  // top 50..28, bottom 28..50, centre
  // The top-left corner: 6 units in at the edge, 6 - sqrt(11) one unit further, flat from 34.
  expectPoint(v[22], 28, 84);
  expectPoint(v[21], 29, 78 + 6 - std::sqrt(11.0));
  expectPoint(v[16], 34, 78);
  // Straight down the left edge to the bottom corner.
  expectPoint(v[23], 28, 116);
  expectPoint(v[45], 50, 122);
  expectPoint(v[46], 50, 100);
}

TEST(HintCoverPolygon, StepTwelveIsTheWholeOutlineWithoutTheCentre) {
  const auto v = hintCoverPolygon(kButton, 12);
  ASSERT_EQ(v.size(), 90u);  // 23 + 23 + 22 + 22
  expectPoint(v.front(), 50, 78);
  expectPoint(v[67], 72, 116);  // bottom-right corner, then up the right edge
  expectPoint(v[68], 72, 84);
  expectPoint(v.back(), 51, 78);  // next to the top centre
  for (const Point& p : v) EXPECT_FALSE(p.x == 50 && p.y == 100);
}

TEST(HintCoverPolygon, EachStepFollowsTheOutlineToItsClockPositionAndCloses) {
  const auto outline = hintCoverPolygon(kButton, 12);
  const double d = 20 * std::tan(0.523599);
  // The step's point on a side edge (steps 2-4 and 8-10), absent where the walk stops on an edge.
  const std::vector<std::optional<Point>> edgePoint = {
      {}, {Point{28, 100 - d}}, {Point{28, 100}}, {Point{28, 100 + d}}, {}, {},
      {}, Point{72, 100 + d},   Point{72, 100},   Point{72, 100 - d},   {}};
  for (int k = 1; k <= 11; ++k) {
    SCOPED_TRACE(k);
    const auto v = hintCoverPolygon(kButton, k);
    ASSERT_GE(v.size(), 3u);
    expectPoint(v.back(), 50, 100);
    const std::size_t walked = v.size() - 1 - (edgePoint[k - 1] ? 1 : 0);
    ASSERT_LE(walked, outline.size());
    for (std::size_t i = 0; i < walked; ++i) expectPoint(v[i], outline[i].x, outline[i].y);
    if (edgePoint[k - 1]) expectPoint(v[walked], edgePoint[k - 1]->x, edgePoint[k - 1]->y);
  }
  // Steps that stop on the top or bottom edge stop at the first point past the 30-degree line.
  EXPECT_EQ(hintCoverPolygon(kButton, 5)[hintCoverPolygon(kButton, 5).size() - 2].x, 39);
  EXPECT_EQ(hintCoverPolygon(kButton, 7)[hintCoverPolygon(kButton, 7).size() - 2].x, 62);
  EXPECT_EQ(hintCoverPolygon(kButton, 11)[hintCoverPolygon(kButton, 11).size() - 2].x, 61);
  EXPECT_TRUE(hintCoverPolygon(kButton, 0).empty());
}

TEST(HintCoverPolygon, ABarButtonAtAHalfUnitCentre) {
  // Slot 1 of a 270-wide screen: centre x 27.5, so the walk's points sit on half units and the
  // last one before the left edge (x 9) is 9.5.
  const ui::ButtonPosition b{27.5, 443.5, 33, 33, 6};
  const auto v = hintCoverPolygon(b, 12);
  ASSERT_EQ(v.size(), 74u);  // 19 + 19 + 18 + 18
  expectPoint(v[18], 9.5, 425 + 6 - std::sqrt(36.0 - 25));
  expectPoint(v.back(), 28.5, 425);
}

std::vector<std::shared_ptr<platform::PolygonShape>> covers(const platform::Group& g) {
  std::vector<std::shared_ptr<platform::PolygonShape>> out;
  for (const auto& c : g.children())
    if (auto p = std::dynamic_pointer_cast<platform::PolygonShape>(c)) out.push_back(p);
  return out;
}

// The polygon as drawn: its vertices, moved to where the shape puts them.
std::vector<Point> drawn(const platform::PolygonShape& shape) {
  const platform::Bounds box = shape.contentBounds();
  platform::Bounds own = platform::Bounds::none();
  for (const Point& p : shape.vertices) own = own.united({p.x, p.y, p.x, p.y});
  std::vector<Point> out;
  for (const Point& p : shape.vertices) out.push_back({p.x - own.xMin + box.xMin, p.y - own.yMin + box.yMin});
  return out;
}

TEST(HintCover, CountsDownTwelveStepsWithSonarsAndReadiesTheHintAt72s) {
  PlayWorld w;
  auto ctx = w.ctx();
  ctx.globals.hintReady = false;
  auto cover = scenes::makeHintCover(ctx, w.scope, *w.group, kButton);
  const double t0 = w.world.nowMs();
  cover->start();
  auto marker = w.group->add<platform::RectShape>(1, 1);  // added after the cover, drawn above it

  std::vector<std::string> expectedSounds;
  for (int k = 12; k >= 1; --k) {
    SCOPED_TRACE(k);
    const int at = static_cast<int>(t0) + (12 - k) * 6000;
    EXPECT_EQ(w.world.nowMs(), at);
    EXPECT_EQ(cover->percentage(), k - 1);
    ASSERT_EQ(covers(*w.group).size(), 1u);
    ASSERT_EQ(covers(*w.group)[0], cover->cover());
    const auto shown = drawn(*cover->cover());
    const auto wanted = hintCoverPolygon(kButton, k);
    ASSERT_EQ(shown.size(), wanted.size());
    for (std::size_t i = 0; i < shown.size(); i += 7) expectPoint(shown[i], wanted[i].x, wanted[i].y);
    EXPECT_DOUBLE_EQ(cover->cover()->alpha, 0.5);
    EXPECT_EQ(w.group->children().back(), marker);
    if (k < 12) expectedSounds.push_back(std::to_string(at) + " sonar1 0.20");
    EXPECT_EQ(w.sounds, expectedSounds);
    EXPECT_FALSE(*ctx.globals.hintReady);
    w.advance(6000);
  }
  EXPECT_EQ(w.world.nowMs(), t0 + 72000);
  EXPECT_TRUE(covers(*w.group).empty());
  EXPECT_EQ(cover->cover(), nullptr);
  EXPECT_TRUE(*ctx.globals.hintReady);
  expectedSounds.push_back(std::to_string(static_cast<int>(t0) + 72000) + " sonar2 0.30");
  EXPECT_EQ(w.sounds, expectedSounds);
  w.advance(30000);
  EXPECT_EQ(w.sounds, expectedSounds);  // no step after the last
}

TEST(HintCover, SoundsPlayQuietlyAndTheirChannelsGoBackToFullVolume) {
  PlayWorld w;
  auto ctx = w.ctx();
  auto cover = scenes::makeHintCover(ctx, w.scope, *w.group, kButton);
  cover->start();
  w.advance(6000);
  platform::Audio& audio = w.world.rt().audio();
  int channel = 0;
  for (int c = 1; c <= audio.channelCount(); ++c)
    if (audio.isPlaying(c)) channel = c;
  ASSERT_NE(channel, 0);
  EXPECT_DOUBLE_EQ(audio.volume(channel), 0.2);
  w.advance(1300);  // sonar1 lasts 1.2 s
  EXPECT_FALSE(audio.isPlaying(channel));
  EXPECT_DOUBLE_EQ(audio.volume(channel), 1);
}

TEST(HintCover, StopEndsTheCountAndCleanupRemovesTheCover) {
  PlayWorld w;
  auto ctx = w.ctx();
  ctx.globals.hintReady = false;
  auto cover = scenes::makeHintCover(ctx, w.scope, *w.group, kButton);
  cover->start();
  w.advance(12000);
  cover->stop();
  w.advance(120000);
  EXPECT_EQ(cover->percentage(), 9);
  EXPECT_EQ(w.sounds.size(), 2u);
  EXPECT_FALSE(*ctx.globals.hintReady);
  ASSERT_EQ(covers(*w.group).size(), 1u);
  cover->cleanup();
  EXPECT_TRUE(covers(*w.group).empty());
  // A fresh start covers the whole button again.
  cover->start();
  EXPECT_EQ(cover->cover()->vertices.size(), hintCoverPolygon(kButton, 12).size());
}

TEST(HintCover, ItsScopesEndCancelsThePendingStep) {
  PlayWorld w;
  auto ctx = w.ctx();
  ctx.globals.hintReady = false;
  const std::size_t timers = w.world.rt().timers().pending();
  auto cover = scenes::makeHintCover(ctx, w.scope, *w.group, kButton);
  cover->start();
  w.advance(6000);
  EXPECT_EQ(w.world.rt().timers().pending(), timers + 1);
  w.scope.end();
  EXPECT_EQ(w.world.rt().timers().pending(), timers);
  w.advance(120000);
  EXPECT_EQ(cover->percentage(), 10);
  EXPECT_EQ(w.sounds.size(), 1u);
  EXPECT_FALSE(*ctx.globals.hintReady);
}

}  // namespace
}  // namespace tr::testing
