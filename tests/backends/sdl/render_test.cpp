// Headless drawing of the display tree, checked pixel by pixel in screenshots.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>

#include "platform/backend.hpp"
#include "platform/content_area.hpp"
#include "platform/display.hpp"
#include "platform/image_sheet.hpp"
#include "platform/scroll_view.hpp"
#include "test_support.hpp"

namespace tr::platform {
namespace {

using sdl::testing::near;
using sdl::testing::Pixels;
using sdl::testing::readPng;
using sdl::testing::Rgb;
using sdl::testing::TempDir;
using sdl::testing::writePng;

const Rgb kBlack{0, 0, 0}, kRed{255, 0, 0}, kGreen{0, 255, 0}, kBlue{0, 0, 255}, kWhite{255, 255, 255};

class HeadlessRender : public ::testing::Test {
 protected:
  void open(int pixelWidth, int pixelHeight, double contentWidth = 320, double contentHeight = 480) {
    BackendOptions options;
    options.pixelWidth = pixelWidth;
    options.pixelHeight = pixelHeight;
    std::string error;
    backend.reset();  // one SDL video driver at a time
    backend = makeHeadlessBackend(options, &error);
    ASSERT_TRUE(backend) << error;
    area = letterbox(contentWidth, contentHeight, pixelWidth, pixelHeight);
  }
  void SetUp() override { open(320, 480); }

  Pixels shot() {
    const std::string path = dir.file("shot" + std::to_string(shots++) + ".png");
    std::string error;
    EXPECT_TRUE(backend->screenshot(stage, area, path, &error)) << error;
    return readPng(path);
  }

  std::shared_ptr<RectShape> rect(Group& parent, double x, double y, double w, double h, Color fill) {
    auto r = parent.add<RectShape>(w, h);
    r->anchorX = r->anchorY = 0;
    r->x = x;
    r->y = y;
    r->fill = fill;
    return r;
  }

  TempDir dir;
  std::unique_ptr<Backend> backend;
  ContentArea area;
  Group stage;
  int shots = 0;
};

TEST_F(HeadlessRender, RectLandsOnItsPixels) {
  rect(stage, 100, 50, 40, 20, {1, 0, 0, 1});
  const Pixels px = shot();
  ASSERT_EQ(px.width, 320);
  ASSERT_EQ(px.height, 480);
  EXPECT_EQ(px.at(100, 50), kRed);
  EXPECT_EQ(px.at(139, 69), kRed);
  EXPECT_EQ(px.at(99, 50), kBlack);
  EXPECT_EQ(px.at(140, 60), kBlack);
  EXPECT_EQ(px.at(120, 70), kBlack);
  EXPECT_EQ(px.at(120, 49), kBlack);
}

TEST_F(HeadlessRender, CentreAnchorAndContentScale) {
  open(640, 960);  // two pixels a unit
  auto r = stage.add<RectShape>(10, 10);
  r->x = 50;
  r->y = 50;
  r->fill = {0, 0, 1, 1};
  const Pixels px = shot();
  EXPECT_EQ(px.at(90, 90), kBlue);    // unit (45, 45)
  EXPECT_EQ(px.at(109, 109), kBlue);  // unit (54.5, 54.5)
  EXPECT_EQ(px.at(89, 100), kBlack);
  EXPECT_EQ(px.at(110, 100), kBlack);
}

TEST_F(HeadlessRender, ImageDrawsItsSheetFrame) {
  // 8 x 4 pixels: frame 1 is the green left half, frame 2 the blue right half.
  const std::string png = dir.file("sheet.png");
  writePng(png, 8, 4, [](int x, int) { return x < 4 ? 0x00FF00FFu : 0x0000FFFFu; });
  std::string error;
  auto texture = backend->loadTexture(png, &error);
  ASSERT_TRUE(texture) << error;
  EXPECT_EQ(texture->pixelWidth(), 8);
  EXPECT_EQ(texture->pixelHeight(), 4);

  struct Case {
    int factor;  // description units are image pixels / factor
    int frame;
    Rgb expected;
  };
  for (const Case& c : {Case{1, 1, kGreen}, Case{1, 2, kBlue}, Case{2, 2, kBlue}, Case{4, 1, kGreen}}) {
    stage.clear();
    const int unit = 4 / c.factor;
    SheetDescription desc;
    desc.frames = {SheetFrame{0, 0, unit, unit}, SheetFrame{unit, 0, unit, unit}};
    auto sheet = std::make_shared<ImageSheet>(texture, desc, c.factor);
    auto image = stage.add<Image>(sheet, c.frame, 16, 16);
    image->anchorX = image->anchorY = 0;
    image->x = 20;
    image->y = 30;
    const Pixels px = shot();
    SCOPED_TRACE("factor " + std::to_string(c.factor) + " frame " + std::to_string(c.frame));
    EXPECT_EQ(px.at(20, 30), c.expected);
    EXPECT_EQ(px.at(35, 45), c.expected);
    EXPECT_EQ(px.at(36, 38), kBlack);
    EXPECT_EQ(px.at(19, 38), kBlack);
  }
}

// Drawn at a seventh of its size, a two-pixel cross must still show as a cross: sampling the
// nearest pixel alone steps over it (at 1x, thin glyph strokes broke up that way).
TEST_F(HeadlessRender, ShrunkImagesKeepTheirThinStrokes) {
  const std::string png = dir.file("cross.png");
  writePng(png, 70, 70, [](int x, int y) {
    const bool stroke = x == 32 || x == 33 || y == 32 || y == 33;
    return stroke ? 0xFFFFFFFFu : 0x00000000u;
  });
  auto sheet = std::make_shared<ImageSheet>(backend->loadTexture(png),
                                            SheetDescription{{SheetFrame{0, 0, 70, 70}}}, 1);
  for (const bool rotated : {false, true}) {
    stage.clear();
    rect(stage, 0, 0, 320, 480, {0, 0, 0, 1});
    auto image = stage.add<Image>(sheet, 1, 10, 10);
    image->x = 105;
    image->y = 105;
    image->rotation = rotated ? 180 : 0;  // turned half a round: the same cross
    const Pixels px = shot();
    SCOPED_TRACE(rotated ? "rotated" : "upright");
    for (int i = 0; i < 10; ++i) {
      int rowMost = 0, columnMost = 0;
      for (int j = 0; j < 10; ++j) {
        rowMost = std::max(rowMost, px.at(100 + j, 100 + i).g);
        columnMost = std::max(columnMost, px.at(100 + i, 100 + j).g);
      }
      EXPECT_GT(rowMost, 40) << "the upright stroke is missing in row " << i;
      EXPECT_GT(columnMost, 40) << "the level stroke is missing in column " << i;
    }
    EXPECT_EQ(px.at(101, 101), kBlack);  // and the corners stay empty
  }
}

// A screen's still background is drawn once into a texture and copied after: the copy must show
// the same pixels, and a change to it (a tile swapped, the wall moved) must show at once.
TEST_F(HeadlessRender, AStillBackgroundDrawsTheSameFromItsCache) {
  const std::string png = dir.file("tiles.png");
  writePng(png, 16, 8, [](int x, int y) {
    const bool border = x % 8 == 0 || y == 0;
    return x < 8 ? (border ? 0xFFFFFF80u : 0x00FF00FFu) : (border ? 0x00000040u : 0xFF0000FFu);
  });
  open(480, 720);  // scale 1.5: every tile resized
  auto sheet = std::make_shared<ImageSheet>(
      backend->loadTexture(png), SheetDescription{{SheetFrame{0, 0, 8, 8}, SheetFrame{8, 0, 8, 8}}}, 1);
  auto wall = stage.add<Group>();
  rect(*wall, 0, 0, 320, 480, {0.1, 0.1, 0.5, 1});
  std::vector<std::shared_ptr<Image>> tiles;
  for (int i = 0; i < 40; ++i) {
    auto tile = wall->add<Image>(sheet, 1 + i % 2, 15, 15);
    tile->anchorX = tile->anchorY = 0;
    tile->x = 5 + (i % 8) * 20.3;
    tile->y = 5 + (i / 8) * 20.3;
    tiles.push_back(tile);
  }
  auto moving = stage.add<RectShape>(30, 30, 6);  // a translucent rounded shape over the wall
  moving->fill = {1, 1, 0, 0.5};
  moving->x = 100;
  moving->y = 300;

  wall->clip = Bounds{-1000, -1000, 1000, 1000};  // clipped (by nothing) groups are drawn directly
  const Pixels direct = shot();
  wall->clip.reset();
  const Pixels cached = shot();
  ASSERT_EQ(direct.rgb.size(), cached.rgb.size());
  // The wall's copy holds exactly its pixels; the shape, blended by its copy's opacity rather than
  // by its colour's, may round a channel differently.
  int differing = 0, firstX = -1, firstY = -1;
  for (int y = 0; y < direct.height; ++y) {
    for (int x = 0; x < direct.width; ++x) {
      const bool onShape = x >= 125 && x <= 175 && y >= 425 && y <= 475;
      const bool same =
          onShape ? near(direct.at(x, y), cached.at(x, y), 2) : direct.at(x, y) == cached.at(x, y);
      if (!same && differing++ == 0) firstX = x, firstY = y;
    }
  }
  EXPECT_EQ(differing, 0) << "first at " << firstX << "," << firstY;

  tiles[0]->frame = 2;  // green to red
  moving->x = 200;
  const Pixels changed = shot();
  EXPECT_TRUE(near(direct.at(15, 15), kGreen, 3));
  EXPECT_TRUE(near(changed.at(15, 15), kRed, 3));
  EXPECT_TRUE(near(changed.at(150, 450), direct.at(300, 300), 3));   // the shape left its place
  EXPECT_FALSE(near(changed.at(300, 450), direct.at(300, 300), 3));  // and went to the new one

  wall->x = 10;  // the whole wall moved: drawn at its new place
  const Pixels moved = shot();
  EXPECT_TRUE(near(moved.at(30, 15), kRed, 3));
  EXPECT_EQ(moved.at(5, 300), kBlack);  // the clear still reaches what the wall left
}

// Two opaque 40 x 40 frames whose every pixel differs, so a swapped channel, a shifted row or the
// wrong frame shows.
std::shared_ptr<ImageSheet> opaqueTiles(Backend& backend, const std::string& png) {
  writePng(png, 80, 40, [](int x, int y) {
    const std::uint32_t r = x < 40 ? 6u * x : 200u, g = x < 40 ? 6u * y : 6u * (x - 40),
                        b = x < 40 ? 200u : 6u * y;
    return r << 24 | g << 16 | b << 8 | 0xFFu;
  });
  return std::make_shared<ImageSheet>(
      backend.loadTexture(png), SheetDescription{{SheetFrame{0, 0, 40, 40}, SheetFrame{40, 0, 40, 40}}}, 1);
}

// A frame with no transparent pixel drawn solid is copied rather than blended: it must show what
// blending it would, resized or at its own size.
TEST_F(HeadlessRender, OpaqueFramesCopyAsTheyWouldBlend) {
  for (const int pixelWidth : {480, 320}) {  // scale 1.5 (resized to 45 pixels) and 1 (40 pixels)
    open(pixelWidth, pixelWidth * 3 / 2);
    auto sheet = opaqueTiles(*backend, dir.file("opaque.png"));
    for (const int frame : {1, 2}) {
      stage.clear();
      rect(stage, 0, 0, 320, 480, {0.1, 0.1, 0.1, 1});
      const double size = pixelWidth == 480 ? 30 : 40;
      for (const double alpha : {1.0, 254.0 / 255}) {  // copied; blended, all but solid
        auto image = stage.add<Image>(sheet, frame, size, size);
        image->anchorX = image->anchorY = 0;
        image->x = alpha == 1 ? 10 : 100;
        image->y = 10;
        image->alpha = alpha;
      }
      const Pixels px = shot();
      SCOPED_TRACE("width " + std::to_string(pixelWidth) + " frame " + std::to_string(frame));
      const double scale = pixelWidth / 320.0;
      const int x0 = static_cast<int>(10 * scale), x1 = static_cast<int>(100 * scale),
                y0 = static_cast<int>(10 * scale), n = static_cast<int>(std::ceil(size * scale));
      int differing = 0;
      for (int y = 0; y < n; ++y) {
        for (int x = 0; x < n; ++x) differing += !near(px.at(x0 + x, y0 + y), px.at(x1 + x, y0 + y), 2);
      }
      EXPECT_EQ(differing, 0);
      EXPECT_EQ(px.at(x0, y0), (frame == 1 ? Rgb{0, 0, 200} : Rgb{200, 0, 0}));
      EXPECT_EQ(px.at(x0 + n, y0), (Rgb{26, 26, 26}));  // and nothing past its box
    }
  }
}

// A wall of opaque tiles over an opaque rectangle leaves the rectangle unfilled where the tiles
// hide it, and fills it where they do not: the screen must be the same as with the rectangle
// drawn, whatever the last frame left there.
TEST_F(HeadlessRender, AWallOfOpaqueTilesShowsTheRectangleOnlyInItsGaps) {
  open(480, 720);
  auto sheet = opaqueTiles(*backend, dir.file("opaque.png"));
  struct Case {
    const char* name;
    double tile, spacing;  // units
    int missing;           // a tile left out, or -1
  };
  // Tiles of 105 pixels: large enough to be drawn as they are every frame rather than cached.
  for (const Case& c : {Case{"edge to edge", 70, 70, -1}, Case{"overlapping by a pixel", 70, 69.6, -1},
                        Case{"one left out", 70, 70, 12}, Case{"a pixel apart", 70, 70.7, -1}}) {
    SCOPED_TRACE(c.name);
    stage.clear();
    rect(stage, 0, 0, 320, 480, {1, 0, 0, 1});
    shot();  // the last frame: red everywhere
    stage.clear();
    auto wall = stage.add<Group>();
    rect(*wall, 0, 0, 320, 480, {0.1, 0.1, 0.5, 1});
    const int columns = static_cast<int>(std::ceil(320 / c.spacing)),
              rows = static_cast<int>(std::ceil(480 / c.spacing));
    for (int i = 0; i < columns * rows; ++i) {
      if (i == c.missing) continue;
      auto tile = wall->add<Image>(sheet, 1 + i % 2, c.tile, c.tile);
      tile->anchorX = tile->anchorY = 0;
      tile->x = (i % columns) * c.spacing;
      tile->y = (i / columns) * c.spacing;
    }
    const Pixels drawn = shot();
    wall->clip = Bounds{-1000, -1000, 1000, 1000};  // clipped (by nothing): the rectangle is filled
    const Pixels filled = shot();
    int differing = 0, firstX = -1, firstY = -1;
    for (int y = 0; y < drawn.height; ++y) {
      for (int x = 0; x < drawn.width; ++x) {
        if (drawn.at(x, y) != filled.at(x, y) && differing++ == 0) firstX = x, firstY = y;
      }
    }
    EXPECT_EQ(differing, 0) << "first at " << firstX << "," << firstY;
    if (c.missing >= 0) {
      EXPECT_EQ(drawn.at(2 * 105 + 52, 2 * 105 + 52), (Rgb{26, 26, 128}));
    } else if (c.tile == c.spacing) {
      // A tile taken away from a still wall: its place shows the rectangle, not the last frame.
      wall->clip.reset();
      shot();
      wall->children()[13]->removeSelf();  // tile 12: child 0 is the rectangle
      EXPECT_EQ(shot().at(2 * 105 + 52, 2 * 105 + 52), (Rgb{26, 26, 128}));
    }
  }
}

// A shape that changes every frame (a cover shrinking, say) is drawn as it is now, every frame.
TEST_F(HeadlessRender, AShapeThatKeepsChangingIsDrawnAsItIsNow) {
  rect(stage, 0, 0, 320, 480, {0, 0, 0, 1});
  auto cover = stage.add<RectShape>(100, 100, 8);
  cover->x = 160;
  cover->y = 240;
  cover->fill = {1, 1, 1, 0.5};
  for (double w : {100.0, 80.0, 60.0, 80.0, 100.0}) {
    cover->width = w;
    const Pixels px = shot();
    SCOPED_TRACE("width " + std::to_string(w));
    const int inside = static_cast<int>(160 + w / 2) - 2, outside = static_cast<int>(160 + w / 2) + 2;
    EXPECT_TRUE(near(px.at(inside, 240), {128, 128, 128}, 3)) << px.at(inside, 240).r;
    EXPECT_EQ(px.at(outside, 240), kBlack);
  }
}

TEST_F(HeadlessRender, TrimmedFrameFillsItsPartOfTheUntrimmedBox) {
  // The packer cut a 4 x 4 frame out of an 8 x 8 source whose rest was transparent.
  const std::string png = dir.file("trimmed.png");
  writePng(png, 4, 4, [](int, int) { return 0xFF0000FFu; });
  SheetFrame frame{0, 0, 4, 4};
  frame.sourceX = 0;
  frame.sourceY = 0;
  frame.sourceWidth = 8;
  frame.sourceHeight = 8;
  auto sheet = std::make_shared<ImageSheet>(backend->loadTexture(png), SheetDescription{{frame}}, 1);
  auto image = stage.add<Image>(sheet, 1, 32, 32);
  image->anchorX = image->anchorY = 0;
  image->x = 10;
  image->y = 10;
  const Pixels px = shot();
  EXPECT_EQ(px.at(10, 10), kRed);
  EXPECT_EQ(px.at(25, 25), kRed);
  EXPECT_EQ(px.at(26, 20), kBlack);
  EXPECT_EQ(px.at(20, 26), kBlack);
}

TEST_F(HeadlessRender, UnknownFrameDrawsNothing) {
  const std::string png = dir.file("one.png");
  writePng(png, 4, 4, [](int, int) { return 0xFFFFFFFFu; });
  auto sheet =
      std::make_shared<ImageSheet>(backend->loadTexture(png), SheetDescription{{SheetFrame{0, 0, 4, 4}}}, 1);
  auto image = stage.add<Image>(sheet, 7, 16, 16);
  image->x = 40;
  image->y = 40;
  EXPECT_EQ(shot().at(40, 40), kBlack);
}

TEST_F(HeadlessRender, AlphaMultipliesDownTheTree) {
  rect(stage, 0, 0, 320, 480, {1, 1, 1, 1});
  auto half = stage.add<Group>();
  half->alpha = 0.5;
  rect(*half, 10, 10, 20, 20, {1, 0, 0, 1});  // 0.5 over white
  auto quarter = rect(*half, 50, 10, 20, 20, {1, 0, 0, 1});
  quarter->alpha = 0.5;                         // 0.25 over white
  rect(stage, 90, 10, 20, 20, {0, 0, 1, 0.5});  // fill opacity counts too
  auto hidden = rect(stage, 130, 10, 20, 20, {0, 0, 0, 1});
  hidden->isVisible = false;
  const Pixels px = shot();
  EXPECT_TRUE(near(px.at(20, 20), {255, 128, 128})) << px.at(20, 20).g;
  EXPECT_TRUE(near(px.at(60, 20), {255, 191, 191})) << px.at(60, 20).g;
  EXPECT_TRUE(near(px.at(100, 20), {128, 128, 255}))
      << px.at(100, 20).r << "," << px.at(100, 20).g << "," << px.at(100, 20).b;
  EXPECT_EQ(px.at(140, 20), kWhite);
}

TEST_F(HeadlessRender, ImageOpacityBlends) {
  const std::string png = dir.file("red.png");
  writePng(png, 2, 2, [](int, int) { return 0xFF000080u; });  // red at half opacity in the file
  auto sheet =
      std::make_shared<ImageSheet>(backend->loadTexture(png), SheetDescription{{SheetFrame{0, 0, 2, 2}}}, 1);
  rect(stage, 0, 0, 320, 480, {0, 0, 1, 1});
  auto image = stage.add<Image>(sheet, 1, 20, 20);
  image->x = 50;
  image->y = 50;
  const Pixels px = shot();
  EXPECT_TRUE(near(px.at(50, 50), {128, 0, 127}, 3)) << px.at(50, 50).r << "," << px.at(50, 50).b;
}

TEST_F(HeadlessRender, RotationTurnsAboutTheAnchor) {
  auto bar = stage.add<RectShape>(60, 10);
  bar->x = 100;
  bar->y = 100;
  bar->fill = {0, 1, 0, 1};
  const Pixels flat = shot();
  EXPECT_EQ(flat.at(125, 100), kGreen);
  EXPECT_EQ(flat.at(100, 125), kBlack);
  bar->rotation = 90;
  const Pixels turned = shot();
  EXPECT_EQ(turned.at(100, 125), kGreen);
  EXPECT_EQ(turned.at(100, 75), kGreen);
  EXPECT_EQ(turned.at(125, 100), kBlack);
  bar->rotation = 45;
  const Pixels diagonal = shot();
  EXPECT_EQ(diagonal.at(115, 115), kGreen);
  EXPECT_EQ(diagonal.at(85, 85), kGreen);
  EXPECT_EQ(diagonal.at(115, 85), kBlack);
}

TEST_F(HeadlessRender, RotatedAndMirroredImagesKeepTheirSides) {
  // Left half green, right half blue; drawn 40 x 20 at (100, 100), turned and mirrored.
  const std::string png = dir.file("halves.png");
  writePng(png, 8, 4, [](int x, int) { return x < 4 ? 0x00FF00FFu : 0x0000FFFFu; });
  auto sheet =
      std::make_shared<ImageSheet>(backend->loadTexture(png), SheetDescription{{SheetFrame{0, 0, 8, 4}}}, 1);
  auto image = stage.add<Image>(sheet, 1, 40, 20);
  image->x = 100;
  image->y = 100;
  struct Case {
    double rotation, xScale, yScale;
    Point greenAt, blueAt, emptyAt;
  };
  const std::vector<Case> cases = {
      {0, 1, 1, {85, 100}, {115, 100}, {100, 115}},
      {90, 1, 1, {100, 85}, {100, 115}, {115, 100}},   // the left side turns to the top
      {0, -1, 1, {115, 100}, {85, 100}, {100, 115}},   // mirrored
      {90, -1, 1, {100, 115}, {100, 85}, {115, 100}},  // mirrored, then turned
      {90, 1, -1, {100, 85}, {100, 115}, {115, 100}},  // upside down, then turned
      {180, 1, 1, {115, 100}, {85, 100}, {100, 115}},
      {45, 1, 1, {90, 90}, {110, 110}, {110, 90}},
      {30, 0.5, 2, {95, 95}, {105, 105}, {120, 90}},  // scaled to 20 x 40 before turning
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("rotation " + std::to_string(c.rotation) + " scale " + std::to_string(c.xScale) + "," +
                 std::to_string(c.yScale));
    image->rotation = c.rotation;
    image->xScale = c.xScale;
    image->yScale = c.yScale;
    const Pixels px = shot();
    EXPECT_EQ(px.at(static_cast<int>(c.greenAt.x), static_cast<int>(c.greenAt.y)), kGreen);
    EXPECT_EQ(px.at(static_cast<int>(c.blueAt.x), static_cast<int>(c.blueAt.y)), kBlue);
    EXPECT_EQ(px.at(static_cast<int>(c.emptyAt.x), static_cast<int>(c.emptyAt.y)), kBlack);
  }
}

TEST_F(HeadlessRender, DrawingStaysInsideContentBounds) {
  // The renderer and the display tree's own transforms must agree on where things are.
  auto outer = stage.add<Group>();
  outer->x = 150;
  outer->y = 200;
  outer->rotation = 30;
  outer->xScale = 1.5;
  outer->yScale = 0.8;
  auto r = outer->add<RectShape>(60, 30);
  r->x = 20;
  r->y = -10;
  r->rotation = 25;
  r->anchorX = 0.2;
  r->anchorY = 0.9;
  r->fill = {1, 1, 1, 1};
  const Pixels px = shot();
  int x0 = px.width, y0 = px.height, x1 = -1, y1 = -1;
  for (int y = 0; y < px.height; ++y) {
    for (int x = 0; x < px.width; ++x) {
      if (px.at(x, y) == kBlack) continue;
      x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
    }
  }
  const Bounds b = r->contentBounds();
  // Pointed corners cover few pixel centres, hence the slack.
  EXPECT_NEAR(x0, b.xMin, 2.5);
  EXPECT_NEAR(y0, b.yMin, 2.5);
  EXPECT_NEAR(x1 + 1, b.xMax, 2.5);
  EXPECT_NEAR(y1 + 1, b.yMax, 2.5);
  // A corner of the local box lands where localToContent says.
  const Point corner = r->localToContent({r->localBounds().xMin + 3, r->localBounds().yMin + 3});
  EXPECT_NE(px.at(static_cast<int>(corner.x), static_cast<int>(corner.y)), kBlack);
}

TEST_F(HeadlessRender, GroupClipCutsItsChildren) {
  auto clipped = stage.add<Group>();
  clipped->x = 10;
  clipped->y = 10;
  clipped->clip = Bounds{0, 0, 50, 40};
  rect(*clipped, -20, -20, 200, 200, {1, 0, 0, 1});
  auto inner = clipped->add<Group>();  // a nested clip only narrows
  inner->clip = Bounds{30, 0, 100, 100};
  rect(*inner, 0, 0, 200, 200, {0, 0, 1, 1});
  const Pixels px = shot();
  EXPECT_EQ(px.at(10, 10), kRed);
  EXPECT_EQ(px.at(39, 49), kRed);
  EXPECT_EQ(px.at(40, 10), kBlue);
  EXPECT_EQ(px.at(59, 49), kBlue);
  EXPECT_EQ(px.at(60, 20), kBlack);
  EXPECT_EQ(px.at(20, 50), kBlack);
  EXPECT_EQ(px.at(9, 20), kBlack);
}

TEST_F(HeadlessRender, ScrollViewShowsOnlyItsFrame) {
  auto view = std::make_shared<ScrollView>(100, 50);
  stage.insert(view);
  view->x = 20;
  view->y = 100;
  rect(view->content(), 0, 0, 100, 50, {1, 0, 0, 1});
  rect(view->content(), 0, 50, 100, 50, {0, 1, 0, 1});
  view->setScrollHeight(100);
  const Pixels top = shot();
  EXPECT_EQ(top.at(50, 120), kRed);
  EXPECT_EQ(top.at(50, 160), kBlack);  // green content below the frame is cut
  view->scrollTo(50);
  const Pixels scrolled = shot();
  EXPECT_EQ(scrolled.at(50, 120), kGreen);
  EXPECT_EQ(scrolled.at(50, 90), kBlack);  // red content above the frame is cut
}

TEST_F(HeadlessRender, LetterboxBarsStayBlack) {
  struct Case {
    int pw, ph;
    int barX, barY;  // a pixel in a bar
    int inX, inY;    // a pixel just inside the content
  };
  for (const Case& c : {Case{400, 480, 39, 240, 40, 240}, Case{800, 960, 79, 480, 80, 480},
                        Case{320, 560, 160, 39, 160, 40}}) {
    open(c.pw, c.ph);
    stage.clear();
    rect(stage, 0, 0, 320, 480, {1, 1, 1, 1});
    const Pixels px = shot();
    SCOPED_TRACE(std::to_string(c.pw) + "x" + std::to_string(c.ph));
    ASSERT_EQ(px.width, c.pw);
    ASSERT_EQ(px.height, c.ph);
    EXPECT_EQ(px.at(c.barX, c.barY), kBlack);
    EXPECT_EQ(px.at(c.inX, c.inY), kWhite);
    EXPECT_EQ(px.at(c.pw - 1 - c.barX, c.ph - 1 - c.barY), kBlack);
    EXPECT_EQ(px.at(c.pw - 1 - c.inX, c.ph - 1 - c.inY), kWhite);
  }
}

TEST_F(HeadlessRender, ContentDrawsIntoTheBars) {
  open(400, 480);  // bars of 40 pixels left and right
  rect(stage, area.screenOriginX(), 0, area.actualWidth(), 480, {0, 1, 0, 1});
  const Pixels px = shot();
  EXPECT_EQ(px.at(0, 240), kGreen);
  EXPECT_EQ(px.at(399, 240), kGreen);
}

TEST_F(HeadlessRender, ShapesCoverTheirOutlines) {
  auto circle = stage.add<CircleShape>(20);
  circle->x = 50;
  circle->y = 50;
  circle->fill = {1, 0, 0, 1};
  auto rounded = stage.add<RectShape>(60, 40, 12);
  rounded->x = 150;
  rounded->y = 50;
  rounded->fill = {0, 1, 0, 1};
  auto triangle = stage.add<PolygonShape>(std::vector<Point>{{0, 0}, {40, 0}, {0, 40}});
  triangle->x = 250;  // centred on its bounding box
  triangle->y = 50;
  triangle->fill = {0, 0, 1, 1};
  auto concave = stage.add<PolygonShape>(std::vector<Point>{{0, 0}, {40, 0}, {40, 40}, {20, 10}, {0, 40}});
  concave->x = 50;
  concave->y = 150;
  concave->fill = {1, 1, 1, 1};
  auto line = stage.add<LineShape>(std::vector<Point>{{0, 0}, {100, 0}, {100, 50}});
  line->x = 150;
  line->y = 150;
  line->strokeWidth = 4;
  line->stroke = {1, 1, 0, 1};
  auto outlined = stage.add<RectShape>(40, 40);
  outlined->x = 100;
  outlined->y = 300;
  outlined->fill = {0, 0, 0, 0};
  outlined->stroke = {0, 1, 1, 1};
  outlined->strokeWidth = 4;

  const Pixels px = shot();
  EXPECT_EQ(px.at(50, 50), kRed);
  EXPECT_EQ(px.at(68, 50), kRed);
  EXPECT_EQ(px.at(50, 32), kRed);
  EXPECT_EQ(px.at(66, 66), kBlack);  // outside the circle, inside its box
  EXPECT_EQ(px.at(150, 50), kGreen);
  EXPECT_EQ(px.at(121, 31), kBlack);  // the rounded corner is cut
  EXPECT_EQ(px.at(121, 50), kGreen);
  EXPECT_EQ(px.at(235, 35), kBlue);   // near the right angle
  EXPECT_EQ(px.at(265, 65), kBlack);  // beyond the hypotenuse
  EXPECT_EQ(px.at(34, 155), kWhite);  // a leg of the concave shape
  EXPECT_EQ(px.at(50, 155), kBlack);  // the notch between the legs
  EXPECT_EQ(px.at(50, 135), kWhite);
  EXPECT_EQ(px.at(200, 150), (Rgb{255, 255, 0}));
  EXPECT_EQ(px.at(200, 154), kBlack);
  EXPECT_EQ(px.at(250, 175), (Rgb{255, 255, 0}));
  EXPECT_EQ(px.at(80, 300), (Rgb{0, 255, 255}));  // the stroke straddles the edge
  EXPECT_EQ(px.at(100, 300), kBlack);             // no fill inside
}

// Sum of channel differences over the whole frame.
long difference(const Pixels& a, const Pixels& b) {
  long n = 0;
  for (std::size_t i = 0; i < a.rgb.size(); ++i) {
    n += std::abs(a.rgb[i].r - b.rgb[i].r) + std::abs(a.rgb[i].g - b.rgb[i].g) +
         std::abs(a.rgb[i].b - b.rgb[i].b);
  }
  return n;
}

TEST_F(HeadlessRender, SunbeamShimmersWithItsSeed) {
  auto sun = stage.add<CircleShape>(80);
  sun->x = 160;
  sun->y = 240;
  sun->fill = {1, 0.9, 0.4, 1};
  sun->sunbeam = SunbeamFill{0.5, 0.5, 1, 2.0};
  const Pixels a = shot();
  const Pixels again = shot();
  sun->sunbeam->seed = 2.02;
  const Pixels nudged = shot();
  sun->sunbeam->seed = 5.0;
  const Pixels moved = shot();

  EXPECT_EQ(difference(a, again), 0);  // deterministic
  EXPECT_GT(difference(a, nudged), 0);
  EXPECT_LT(difference(a, nudged) * 5, difference(a, moved));  // small change, small shift
  EXPECT_NE(a.at(160, 240), kBlack);                           // lit inside
  EXPECT_EQ(a.at(160 + 60, 240 + 60), kBlack);                 // nothing outside the circle
  // Rays: brightness varies around the circle at a fixed radius.
  int lo = 255, hi = 0;
  for (int deg = 0; deg < 360; deg += 3) {
    const int x = 160 + static_cast<int>(50 * std::cos(deg * M_PI / 180));
    const int y = 240 + static_cast<int>(50 * std::sin(deg * M_PI / 180));
    lo = std::min(lo, a.at(x, y).r), hi = std::max(hi, a.at(x, y).r);
  }
  EXPECT_GT(hi - lo, 40);
}

TEST_F(HeadlessRender, MissingOrBrokenImageIsAnError) {
  std::string error;
  EXPECT_EQ(backend->loadTexture(dir.file("absent.png"), &error), nullptr);
  EXPECT_NE(error.find("absent.png"), std::string::npos) << error;
  const std::string junk = dir.file("junk.png");
  std::ofstream(junk) << "this is not a picture";
  error.clear();
  EXPECT_EQ(backend->loadTexture(junk, &error), nullptr);
  EXPECT_NE(error.find("junk.png"), std::string::npos) << error;
}

TEST_F(HeadlessRender, PrefetchedImagesLoadAsTheyWouldDirectly) {
  const std::string good = dir.file("good.png"), junk = dir.file("junk.png"), absent = dir.file("absent.png");
  writePng(good, 6, 3, [](int, int) { return 0xFF0000FFu; });
  std::ofstream(junk) << "this is not a picture";
  const std::string unused = dir.file("unused.png");
  writePng(unused, 2, 2, [](int, int) { return 0xFFFFFFFFu; });
  backend->prefetchImages({good, junk, absent, unused, good});

  struct Loaded {
    int width = 0, height = 0;
    std::string error;
  };
  auto load = [&](const std::string& path) {
    Loaded l;
    if (auto t = backend->loadTexture(path, &l.error)) l.width = t->pixelWidth(), l.height = t->pixelHeight();
    return l;
  };
  for (const std::string& path : {good, junk, absent}) {
    const Loaded first = load(path);  // the prefetched decode
    const Loaded again = load(path);  // decoded on the spot
    EXPECT_EQ(first.width, again.width) << path;
    EXPECT_EQ(first.height, again.height) << path;
    EXPECT_EQ(first.error, again.error) << path;
  }
  EXPECT_EQ(load(good).width, 6);
  EXPECT_NE(load(junk).error.find("junk.png"), std::string::npos);
  // `unused` is never asked for: the backend lets its decode go.
  backend.reset();
}

TEST_F(HeadlessRender, ScreenshotToAMissingFolderIsAnError) {
  std::string error;
  EXPECT_FALSE(backend->screenshot(stage, area, dir.file("no/such/folder/shot.png"), &error));
  EXPECT_FALSE(error.empty());
}

TEST_F(HeadlessRender, TextureOutlivesItsBackend) {
  const std::string png = dir.file("keep.png");
  writePng(png, 2, 2, [](int, int) { return 0xFFFFFFFFu; });
  std::shared_ptr<Texture> kept = backend->loadTexture(png);
  ASSERT_TRUE(kept);
  backend.reset();
  EXPECT_EQ(kept->pixelWidth(), 2);
  kept.reset();  // must not touch the destroyed renderer
}

}  // namespace
}  // namespace tr::platform
