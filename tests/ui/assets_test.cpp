// The committed artwork against what the code relies on: names, frame order, sizes, resolution
// variants, glyph metrics and one flag per country.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "glyph_tables.hpp"
#include "test_support.hpp"
#include "ui/graphic_sheets.hpp"
#include "ui/sheet_info.hpp"
#include "ui/text_renderer.hpp"
#include "ui/text_styles.hpp"
#include "ui_fixture.hpp"

namespace tr::ui {
namespace {

const std::string kAssets = TESSARUNE_ASSET_DIR;

SheetInfo load(const std::string& relative) {
  SheetInfoResult r = loadSheetInfo(kAssets + "/" + relative);
  if (!r.info) throw std::runtime_error(r.error);
  return *r.info;
}

struct FrameSize {
  std::string name;
  int w, h;
  std::optional<std::pair<int, int>> source;
};

void expectFrames(const SheetInfo& info, const std::vector<FrameSize>& frames, const std::string& sheet) {
  ASSERT_EQ(info.getSheet().frames.size(), frames.size()) << sheet;
  ASSERT_EQ(info.frameNames().size(), frames.size()) << sheet;
  for (std::size_t i = 0; i < frames.size(); ++i) {
    const FrameSize& want = frames[i];
    EXPECT_EQ(info.getFrameIndex(want.name), static_cast<int>(i + 1)) << sheet << " " << want.name;
    const platform::SheetFrame& f = info.getSheet().frames[i];
    EXPECT_EQ(f.width, want.w) << sheet << " " << want.name;
    EXPECT_EQ(f.height, want.h) << sheet << " " << want.name;
    if (want.source) {
      EXPECT_EQ(f.sourceWidth, want.source->first) << want.name;
      EXPECT_EQ(f.sourceHeight, want.source->second) << want.name;
      EXPECT_EQ(f.sourceX, 0);
    } else {
      EXPECT_FALSE(f.sourceWidth) << sheet << " " << want.name;
    }
    EXPECT_LE(f.x + f.width, info.getSheet().sheetContentWidth) << want.name;
    EXPECT_LE(f.y + f.height, info.getSheet().sheetContentHeight) << want.name;
  }
}

std::vector<FrameSize> lettered(const std::string& prefix, int size) {
  std::vector<FrameSize> out;
  for (char c = 'A'; c <= 'Z'; ++c) out.push_back({prefix + c, size, size, {}});
  return out;
}

TEST(Assets, ImageSheetsHaveTheirFramesAndSizes) {
  const SheetInfo bg = load("image_sheets/background_letter_tiles");
  EXPECT_EQ(bg.getSheet().sheetContentWidth, 288);
  EXPECT_EQ(bg.getSheet().sheetContentHeight, 46);
  expectFrames(bg, lettered("b", 20), "background_letter_tiles");

  const SheetInfo tiles = load("image_sheets/playing_tiles");
  EXPECT_EQ(tiles.getSheet().sheetContentWidth, 380);
  EXPECT_EQ(tiles.getSheet().sheetContentHeight, 128);
  expectFrames(tiles, lettered("P", 40), "playing_tiles");

  const SheetInfo buttons = load("image_sheets/buttons");
  EXPECT_EQ(buttons.getSheet().sheetContentWidth, 450);
  EXPECT_EQ(buttons.getSheet().sheetContentHeight, 448);
  const std::pair<int, int> wide{220, 108};
  expectFrames(buttons,
               {{"close", 110, 110, {}},
                {"facebook", 110, 110, {}},
                {"hint", 110, 110, {}},
                {"ok", 220, 108, wide},
                {"play1", 220, 108, wide},
                {"play2", 220, 108, wide},
                {"recall", 110, 110, {}},
                {"review", 110, 110, {}},
                {"share", 110, 110, {}},
                {"shuffle", 110, 110, {}},
                {"soundoff", 110, 110, {}},
                {"soundon", 110, 110, {}},
                {"yesterday", 110, 110, {}}},
               "buttons");

  const SheetInfo buttons2 = load("image_sheets/buttons2");
  EXPECT_EQ(buttons2.getSheet().sheetContentWidth, 473);
  EXPECT_EQ(buttons2.getSheet().sheetContentHeight, 409);
  expectFrames(buttons2,
               {{"hand", 109, 91, std::make_pair(108, 90)},
                {"hand2", 167, 312, std::make_pair(167, 311)},
                {"logo_trans", 300, 390, std::make_pair(300, 389)}},
               "buttons2");

  const SheetInfo buttons3 = load("image_sheets/buttons3");
  EXPECT_EQ(buttons3.getSheet().sheetContentWidth, 299);
  EXPECT_EQ(buttons3.getSheet().sheetContentHeight, 150);
  expectFrames(buttons3, {{"ok2", 295, 146, std::make_pair(295, 145)}}, "buttons3");
}

TEST(Assets, EveryVariantIsExactlyItsMultiple) {
  for (const SheetFile& sheet : GraphicSheets::gameSheets()) {
    const SheetInfo info = load("image_sheets/" + sheet.file);
    for (int factor : {1, 2, 3, 4}) {
      const std::string suffix = factor == 1 ? "" : "@" + std::to_string(factor) + "_0x";
      const auto px =
          platform::sdl::testing::readPng(kAssets + "/image_sheets/" + sheet.file + suffix + ".png");
      EXPECT_EQ(px.width, info.getSheet().sheetContentWidth * factor) << sheet.file << suffix;
      EXPECT_EQ(px.height, info.getSheet().sheetContentHeight * factor) << sheet.file << suffix;
      if (factor > 1) {
        const SheetInfo variant = load("image_sheets/" + sheet.file + suffix);
        EXPECT_EQ(variant.frameNames(), info.frameNames()) << sheet.file << suffix;
      }
    }
  }
}

TEST(Assets, GlyphSheetsMatchTheGlyphTables) {
  struct Font {
    const char* name;
    const std::vector<std::pair<int, int>>& sizes;
    int w, h;
  };
  const Font fonts[] = {{"large_red", testing::kLargeRedSizes, 1812, 504},
                        {"small_yellow", testing::kSmallSizes, 2023, 296},
                        {"small_black", testing::kSmallSizes, 2023, 296}};
  for (const Font& font : fonts) {
    const SheetInfo info = load(std::string("fonts/") + font.name);
    EXPECT_EQ(info.getSheet().sheetContentWidth, font.w) << font.name;
    EXPECT_EQ(info.getSheet().sheetContentHeight, font.h) << font.name;
    const auto px = platform::sdl::testing::readPng(kAssets + "/fonts/" + font.name + ".png");
    EXPECT_EQ(px.width, font.w) << font.name;
    EXPECT_EQ(px.height, font.h) << font.name;
    ASSERT_EQ(info.getSheet().frames.size(), font.sizes.size()) << font.name;
    for (std::size_t i = 0; i < font.sizes.size(); ++i) {
      const platform::SheetFrame& f = info.getSheet().frames[i];
      EXPECT_EQ(f.width, font.sizes[i].first) << font.name << " frame " << i + 1;
      EXPECT_EQ(f.height, font.sizes[i].second) << font.name << " frame " << i + 1;
      EXPECT_FALSE(f.sourceWidth) << font.name << " frame " << i + 1;
    }
  }
  const SheetInfo yellow = load("fonts/small_yellow");
  EXPECT_EQ(yellow.getFrameIndex("SY_0"), 1);
  EXPECT_EQ(yellow.getFrameIndex("SY_Z"), 36);
  EXPECT_EQ(yellow.getFrameIndex("SY__AMP"), 37);
  EXPECT_EQ(yellow.getFrameIndex("SY__ST"), 55);
  EXPECT_EQ(yellow.getFrameIndex("SY__TH"), 57);
  const SheetInfo black = load("fonts/small_black");
  for (std::size_t i = 0; i < yellow.getSheet().frames.size(); ++i) {
    EXPECT_EQ(black.getSheet().frames[i].x, yellow.getSheet().frames[i].x) << i;
    EXPECT_EQ(black.getSheet().frames[i].y, yellow.getSheet().frames[i].y) << i;
  }
  const SheetInfo red = load("fonts/large_red");
  EXPECT_EQ(red.getFrameIndex("LR_A"), 1);
  EXPECT_EQ(red.getFrameIndex("LR_Z"), 26);
}

// The columns of a frame holding any ink (alpha above 0): [first, last + 1), or {0, 0} for none.
std::pair<int, int> inkColumns(SDL_Surface* rgba, const platform::SheetFrame& f) {
  std::pair<int, int> cols{f.width, 0};
  for (int y = f.y; y < f.y + f.height; ++y) {
    const auto* row =
        static_cast<const std::uint8_t*>(rgba->pixels) + static_cast<std::ptrdiff_t>(y) * rgba->pitch;
    for (int x = f.x; x < f.x + f.width; ++x) {
      if (row[x * 4 + 3] == 0) continue;
      cols.first = std::min(cols.first, x - f.x);
      cols.second = std::max(cols.second, x - f.x + 1);
    }
  }
  return cols.second ? cols : std::pair<int, int>{0, 0};
}

// The layout draws a glyph centred on its step, so ink wider than the step would reach into the
// neighbours: in the popup's black font every glyph keeps its ink inside its own step.
TEST(Assets, BlackGlyphsKeepTheirInkInsideTheirStep) {
  testing::UiWorld world(kAssets);
  const Charset& cs = world.renderer().charset(SmallBlackBody);
  const SheetInfo info = load("fonts/small_black");
  SDL_Surface* loaded = IMG_Load((kAssets + "/fonts/small_black.png").c_str());
  ASSERT_TRUE(loaded) << IMG_GetError();
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(loaded);
  ASSERT_TRUE(rgba);
  for (const char c : kSmallCharacters) {
    const std::optional<int> frame = cs.frameOf(c);
    ASSERT_TRUE(frame) << c;
    const platform::SheetFrame& f = info.getSheet().frames[*frame - 1];
    const double step = cs.advance(c) / cs.scale();  // image pixels
    const auto [first, last] = inkColumns(rgba, f);
    EXPECT_GE(first, (f.width - step) / 2) << "'" << c << "' reaches into the glyph before it";
    EXPECT_LE(last, (f.width + step) / 2) << "'" << c << "' reaches into the glyph after it";
  }
  SDL_FreeSurface(rgba);
}

TEST(Assets, EveryCountryHasAFlag) {
  testing::UiWorld world(kAssets);
  GraphicSheets& gsi = world.sheets();
  EXPECT_TRUE(gsi.loadProblems().empty());
  std::ifstream in(kAssets + "/countries.tsv");
  ASSERT_TRUE(in);
  int countries = 0;
  platform::Group group;
  for (std::string line; std::getline(in, line);) {
    const std::string code = line.substr(0, line.find('\t'));
    ASSERT_EQ(code.size(), 2u) << line;
    EXPECT_EQ(gsi.sheetKeyOf(code), "FLAGS") << code;
    EXPECT_NO_THROW(gsi.getImage(code, 18, 18, &group)) << code;
    ++countries;
  }
  EXPECT_GE(countries, 60);
}

TEST(Assets, TheGameStylesLoadFromTheRealFonts) {
  testing::UiWorld world(kAssets);
  TextRenderer& r = world.renderer();
  EXPECT_NEAR(r.charset(LargeRed).lineHeight(), 61.59168, 1e-9);
  EXPECT_NEAR(r.charset(SmallBlackBody).lineHeight(), 25.7792, 1e-9);
  auto t =
      r.newBitmapText(SmallYellowHead, 0, 0, "1{", HOrigin::LEFT, VOrigin::TOP, LineAlign::LEFT, 0, 0, 0);
  ASSERT_EQ(t->glyphCount(), 2u);
  EXPECT_NEAR(t->glyphImages()[0]->width, 10.88, 1e-9);
  EXPECT_NEAR(t->glyphImages()[1]->width, 9.6, 1e-9);
  EXPECT_NEAR(t->glyphImages()[0]->y - t->glyphImages()[1]->y, 3.2, 1e-9);
}

}  // namespace
}  // namespace tr::ui
