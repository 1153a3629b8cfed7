/*
 * Checks four small value helpers of the platform layer: fitting content on a screen, picking an
 * image size, numbering sheet frames and decoding JSON. The tests share no state. Tables hold
 * inputs with their expected results, and a failing row prints its input.
 */
#include <gtest/gtest.h>

#include "platform/content_area.hpp"
#include "platform/image_sheet.hpp"
#include "platform/json.hpp"

namespace tr::platform {
namespace {

TEST(LetterboxTest, FitsTheContentCentredWithBarsOnTheSpareSides) {
  struct Case {
    double cw, ch;
    int pw, ph;
    double scale, offsetX, offsetY;
  } cases[] = {
      {320, 480, 640, 960, 2, 0, 0},          // exact fit
      {320, 480, 1080, 1920, 3.375, 0, 150},  // tall phone: bars above and below
      {320, 480, 1536, 2048, 2048.0 / 480, 1536 / 2.0 - 320 * (2048.0 / 480) / 2,
       0},  // tablet: bars left and right
      {320, 480, 320, 480, 1, 0, 0},
      {0, 480, 640, 960, 1, 0, 0},  // nothing to fit
  };
  for (const Case& c : cases) {
    // The smaller of the two ratios wins and the spare pixels are halved: 1080/320 = 3.375 beats
    // 1920/480 = 4, so offsetY is (1920 - 480 * 3.375) / 2 = 150. A zero content size gives scale
    // 1 and no offsets.
    const ContentArea a = letterbox(c.cw, c.ch, c.pw, c.ph);
    EXPECT_DOUBLE_EQ(a.scale, c.scale) << c.pw << "x" << c.ph;
    EXPECT_DOUBLE_EQ(a.offsetX, c.offsetX) << c.pw << "x" << c.ph;
    EXPECT_DOUBLE_EQ(a.offsetY, c.offsetY) << c.pw << "x" << c.ph;
  }
  const ContentArea tall = letterbox(320, 480, 1080, 1920);
  EXPECT_DOUBLE_EQ(tall.actualHeight(), 1920 / 3.375);
  EXPECT_DOUBLE_EQ(tall.screenOriginY(), -150 / 3.375);
  // Screen to content takes off the offset, then divides by the scale: (540 - 0) / 3.375 = 160 and
  // (150 - 150) / 3.375 = 0.
  const Point p = tall.toContent(540, 150);
  EXPECT_DOUBLE_EQ(p.x, 160);
  EXPECT_DOUBLE_EQ(p.y, 0);
}

TEST(ImageVariantTest, LargestVariantNotAboveTheDeviceScale) {
  struct Case {
    double scale;
    const char* suffix;
    int factor;
  } cases[] = {{0, "", 1},          {1, "", 1},
               {1.99, "", 1},       {2, "@2_0x", 2},
               {2.9, "@2_0x", 2},   {3, "@3_0x", 3},
               {3.375, "@3_0x", 3}, {4.2667, "@4_0x", 4},
               {9, "@4_0x", 4},     {959.9999999999 / 480, "@2_0x", 2}};
  // The last row is a hair under 2 yet must pick the double size, so the choice has to tolerate
  // rounding, while 1.99 still falls to 1.
  for (const Case& c : cases) {
    const ImageVariant v = chooseImageVariant(c.scale);
    EXPECT_EQ(v.suffix, c.suffix) << c.scale;
    EXPECT_EQ(v.factor, c.factor) << c.scale;
  }
  EXPECT_EQ(variantPath("image_sheets/tiles", {"@3_0x", 3}), "image_sheets/tiles@3_0x.png");
  EXPECT_EQ(variantPath("logo_trans", {"", 1}), "logo_trans.png");
}

TEST(ImageSheetTest, FramesAreNumberedFromOne) {
  SheetDescription d;
  d.frames = {{0, 0, 10, 10}, {10, 0, 20, 10}};
  ImageSheet sheet(nullptr, d, 2);
  EXPECT_EQ(sheet.frameCount(), 2);
  ASSERT_NE(sheet.frame(2), nullptr);
  EXPECT_EQ(sheet.frame(2)->x, 10);
  // Frames 0 and 3 lie just outside the two that exist, and give null.
  EXPECT_EQ(sheet.frame(0), nullptr);
  EXPECT_EQ(sheet.frame(3), nullptr);
  EXPECT_EQ(sheet.factor(), 2);
}

TEST(JsonTest, DecodesOrReportsWhereItStopped) {
  const JsonDecoded ok = decodeJson(R"({"id": 1700006400, "s1": "RUNESTA"})");
  ASSERT_TRUE(ok);
  EXPECT_EQ((*ok.value)["s1"], "RUNESTA");

  struct Case {
    const char* text;
    std::size_t position;
  } cases[] = {{"", 1}, {"{\"a\": 1,}", 9}, {"[1, 2", 6}, {"OK###", 1}, {"{\"a\": tru}", 10}};
  // Positions count from 1 and name the character that broke the parse. Input that ends too soon
  // reports one past its end: "[1, 2" has five characters and gives 6.
  for (const Case& c : cases) {
    const JsonDecoded bad = decodeJson(c.text);
    EXPECT_FALSE(bad) << c.text;
    EXPECT_EQ(bad.error.position, c.position) << c.text;
    EXPECT_NE(bad.error.message.find("parse error"), std::string::npos) << bad.error.message;
  }
}

}  // namespace
}  // namespace tr::platform
