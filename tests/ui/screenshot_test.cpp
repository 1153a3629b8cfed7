// A sample screen drawn headless from the committed artwork: the tile background, the title, a
// letter tile and a button. Wherever the artwork is opaque and even, the screenshot must show the
// artwork's own colour at that place.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <optional>

#include "platform/runtime.hpp"
#include "test_support.hpp"
#include "ui/backgrounds.hpp"
#include "ui/button.hpp"
#include "ui/flag_entry.hpp"
#include "ui/graphic_sheets.hpp"
#include "ui/text_renderer.hpp"
#include "ui/text_styles.hpp"
#include "ui_fixture.hpp"

namespace tr::ui {
namespace {

using platform::sdl::testing::Pixels;
using platform::sdl::testing::readPng;
using platform::sdl::testing::Rgb;

struct Rgba {
  int r, g, b, a;
};

// A sheet image with its alpha, to know where the artwork is opaque.
class SourceImage {
 public:
  explicit SourceImage(const std::string& path) {
    SDL_Surface* loaded = IMG_Load(path.c_str());
    if (!loaded) return;
    surface_ = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
  }
  ~SourceImage() {
    if (surface_) SDL_FreeSurface(surface_);
  }
  bool ok() const { return surface_ != nullptr; }
  Rgba at(int x, int y) const {
    const auto* p = static_cast<const std::uint8_t*>(surface_->pixels) + y * surface_->pitch + 4 * x;
    return {p[0], p[1], p[2], p[3]};
  }
  // The colour range of the opaque artwork within `radius` of (x, y); absent where any of it is
  // transparent or off the image, or where the colours spread too widely to say much.
  struct Range {
    Rgba lo, hi;
  };
  std::optional<Range> evenAround(int x, int y, int radius) const {
    if (x < radius || y < radius || x + radius >= surface_->w || y + radius >= surface_->h)
      return std::nullopt;
    Range r{at(x, y), at(x, y)};
    for (int dy = -radius; dy <= radius; ++dy) {
      for (int dx = -radius; dx <= radius; ++dx) {
        const Rgba o = at(x + dx, y + dy);
        if (o.a != 255) return std::nullopt;
        r.lo = {std::min(r.lo.r, o.r), std::min(r.lo.g, o.g), std::min(r.lo.b, o.b), 255};
        r.hi = {std::max(r.hi.r, o.r), std::max(r.hi.g, o.g), std::max(r.hi.b, o.b), 255};
      }
    }
    if (r.hi.r - r.lo.r > 40 || r.hi.g - r.lo.g > 40 || r.hi.b - r.lo.b > 40) return std::nullopt;
    return r;
  }

 private:
  SDL_Surface* surface_ = nullptr;
};

// Checks the screenshot against the artwork over a grid of points of the image's drawn box: each
// pixel shown must lie in the colour range of the artwork around the place it maps back to. SDL's
// software rasteriser snaps images to whole pixels (a shrunk one may come out a pixel smaller than
// its exact box), so the place may be taken from the pixel itself or any neighbour, and the pixels
// along the box's edge are not checked. Returns how many points could be checked (opaque, fairly even
// artwork, on screen). Points under anything drawn later (`above`) are left out.
int expectArtworkShown(const Pixels& shot, const platform::Image& image, const SourceImage& source,
                       const std::string& what, const std::vector<platform::Bounds>& above = {}) {
  const platform::Bounds box = image.contentBounds();
  const platform::SheetFrame* frame = image.sheet->frame(image.frame);
  const int factor = image.sheet->factor();
  // Artwork pixels per screen pixel (one screen pixel per unit here), and a margin for rounding.
  const double perPixel =
      std::max(frame->width * factor / box.width(), frame->height * factor / box.height());
  const int radius = static_cast<int>(std::ceil(perPixel)) + 1;
  int checked = 0;
  for (int i = 1; i < 16; ++i) {
    for (int j = 1; j < 16; ++j) {
      const int px = static_cast<int>(std::floor(box.xMin + i / 16.0 * box.width()));
      const int py = static_cast<int>(std::floor(box.yMin + j / 16.0 * box.height()));
      if (px < 0 || py < 0 || px >= shot.width || py >= shot.height) continue;
      // The pixels along the box's edge may or may not be covered.
      if (px - 1 < box.xMin || px + 2 > box.xMax || py - 1 < box.yMin || py + 2 > box.yMax) continue;
      const platform::Point centre{px + 0.5, py + 0.5};
      if (std::any_of(above.begin(), above.end(),
                      [&](const platform::Bounds& b) { return b.contains(centre); })) {
        continue;
      }
      const Rgb got = shot.at(px, py);
      bool allEven = true, matched = false;
      std::string ranges;
      for (int dx = -1; dx <= 1; ++dx) {
        for (int dy = -1; dy <= 1; ++dy) {
          const double cu = (centre.x + dx - box.xMin) / box.width(),
                       cv = (centre.y + dy - box.yMin) / box.height();
          if (cu < 0 || cu >= 1 || cv < 0 || cv >= 1) continue;
          const int sx = static_cast<int>(std::floor((frame->x + cu * frame->width) * factor));
          const int sy = static_cast<int>(std::floor((frame->y + cv * frame->height) * factor));
          const auto range = source.evenAround(sx, sy, radius);
          if (!range) {
            allEven = false;
            continue;
          }
          constexpr int kSlack = 4;
          matched = matched || (got.r >= range->lo.r - kSlack && got.r <= range->hi.r + kSlack &&
                                got.g >= range->lo.g - kSlack && got.g <= range->hi.g + kSlack &&
                                got.b >= range->lo.b - kSlack && got.b <= range->hi.b + kSlack);
          ranges += " " + std::to_string(range->lo.r) + "-" + std::to_string(range->hi.r) + "," +
                    std::to_string(range->lo.g) + "-" + std::to_string(range->hi.g) + "," +
                    std::to_string(range->lo.b) + "-" + std::to_string(range->hi.b);
        }
      }
      if (!allEven) continue;  // near an edge of the artwork: which side shows is uncertain
      EXPECT_TRUE(matched) << what << " at (" << px << "," << py << "): shown " << got.r << "," << got.g
                           << "," << got.b << ", artwork" << ranges;
      ++checked;
    }
  }
  return checked;
}

// Glyphs may overlap (negative spacing, advances narrower than the artwork): later ones cover
// earlier ones, so each is checked only where no later glyph lies.
int expectGlyphsShown(const Pixels& shot, const BitmapText& text, const SourceImage& font,
                      const std::string& what) {
  const auto& glyphs = text.glyphImages();
  int checked = 0;
  for (std::size_t k = 0; k < glyphs.size(); ++k) {
    std::vector<platform::Bounds> later;
    for (std::size_t l = k + 1; l < glyphs.size(); ++l) later.push_back(glyphs[l]->contentBounds());
    checked += expectArtworkShown(shot, *glyphs[k], font, what, later);
  }
  return checked;
}

TEST(SampleScreen, TitleTileButtonAndFlagRowShowTheirArtwork) {
  testing::UiWorld world(TESSARUNE_ASSET_DIR);
  platform::Runtime& rt = world.rt();
  const shell::Constants& c = world.constants();
  GraphicSheets& gsi = world.sheets();
  TextRenderer& renderer = world.renderer();

  auto view = std::make_shared<platform::Group>();
  rt.sceneLayer().insert(view);
  auto background = world.background(320, 480);
  view->insert(background);
  auto title = renderer.newBitmapText(LargeRed, 320 / 2 * c.TADJ, c.TOP_INSET, "TESSARUNE", HOrigin::CENTER,
                                      VOrigin::TOP, LineAlign::CENTER, 320, -14, -10);
  view->insert(title);
  auto tile = gsi.getImage("PA", c.PLAYING_TILE_SIZE, c.PLAYING_TILE_SIZE, view.get());
  tile->x = 160;
  tile->y = 240;
  auto button = makeButton(world.buttonParts(), view.get(), "close", 280, 440, c.BAR_BUTTON_SIZE,
                           c.BAR_BUTTON_SIZE, [] {});
  TextList texts;
  const FlagEntry row = world.flagEntry("fr", "france", 1234, 160, 320, &texts);
  view->insert(row.group());

  testing::TempDir dir;
  const std::string path = dir.file("sample.png");
  std::string error;
  ASSERT_TRUE(rt.screenshot(path, &error)) << error;
  const Pixels shot = readPng(path);
  if (const char* keep = std::getenv("TR_UI_KEEP_SCREENSHOT"))
    std::filesystem::copy_file(path, keep, std::filesystem::copy_options::overwrite_existing);
  ASSERT_EQ(shot.width, 320);
  ASSERT_EQ(shot.height, 480);

  const std::string sheets = std::string(TESSARUNE_ASSET_DIR) + "/image_sheets/";
  const SourceImage tiles(sheets + "playing_tiles.png"), buttons(sheets + "buttons.png"),
      letters(sheets + "background_letter_tiles.png"),
      red(std::string(TESSARUNE_ASSET_DIR) + "/fonts/large_red.png");
  ASSERT_TRUE(tiles.ok() && buttons.ok() && letters.ok() && red.ok());

  EXPECT_GT(expectArtworkShown(shot, *tile, tiles, "tile PA"), 8);
  EXPECT_GT(expectArtworkShown(shot, *button->image1(), buttons, "button close"), 20);
  const int titleChecked = expectGlyphsShown(shot, *title, red, "title");
  EXPECT_GT(titleChecked, 30);
  ASSERT_TRUE(row.flag);
  // The French flag, 18 units square: blue, white and red thirds.
  const platform::Bounds flag = row.flag->contentBounds();
  const int midY = static_cast<int>((flag.yMin + flag.yMax) / 2);
  auto third = [&](int k) {
    return shot.at(static_cast<int>(flag.xMin + flag.width() * (2 * k + 1) / 6), midY);
  };
  EXPECT_GT(third(0).b, third(0).r + 60);
  EXPECT_GT(third(1).r, 200);
  EXPECT_GT(third(1).g, 200);
  EXPECT_GT(third(1).b, 200);
  EXPECT_GT(third(2).r, third(2).b + 60);
  // The body font is shrunk about eight times, past what the pixel-exact check can follow through
  // the software rasteriser: check that every glyph of the label shows the font's yellow, and
  // that the screen beside the row does not.
  auto yellowIn = [&](const platform::Bounds& b) {
    int n = 0;
    for (int y = static_cast<int>(b.yMin); y < static_cast<int>(std::ceil(b.yMax)); ++y) {
      for (int x = static_cast<int>(b.xMin); x < static_cast<int>(std::ceil(b.xMax)); ++x) {
        const Rgb p = shot.at(x, y);
        if (p.r > 200 && p.g > 120 && p.b < 140) ++n;
      }
    }
    return n;
  };
  for (const auto& glyph : row.label->glyphImages()) {
    EXPECT_GT(yellowIn(glyph->contentBounds()), 0) << "label glyph " << glyph->frame;
  }
  const platform::Bounds labelBox = row.label->contentBounds();
  EXPECT_EQ(yellowIn({labelBox.xMax + 4, labelBox.yMin, labelBox.xMax + 40, labelBox.yMax}), 0);

  // The title sits at the top, centred: its glyphs span the middle of the screen.
  const platform::Bounds titleBox = title->contentBounds();
  EXPECT_NEAR(titleBox.yMin, c.TOP_INSET + (61.59168 - 289 * 0.21312) / 2, 8);
  EXPECT_NEAR((titleBox.xMin + titleBox.xMax) / 2, 160 * c.TADJ, 6);

  // A background tile well away from everything else.
  const auto& bgTiles = background->children();
  const auto* corner = dynamic_cast<const platform::Image*>(bgTiles[1 + 23 * 16].get());  // bottom-left
  ASSERT_TRUE(corner);
  EXPECT_GT(expectArtworkShown(shot, *corner, letters, "background"), 5);
}

}  // namespace
}  // namespace tr::ui
