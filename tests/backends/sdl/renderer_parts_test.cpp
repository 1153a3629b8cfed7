// The display renderer's caches and culling on a software renderer over a surface of our own:
// a still group made at the address of one let go is drawn as it is, not from the old one's
// texture, and a scroll view's rows out of view are left out while every row in view is drawn.
// In a window with GL (under Xvfb), a still group drawn through its render-target texture gives
// the pixels drawing it directly gives.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include "backends/sdl/sdl_renderer.hpp"
#include "backends/sdl/sdl_texture.hpp"
#include "platform/backend.hpp"
#include "platform/content_area.hpp"
#include "platform/image_sheet.hpp"
#include "platform/scroll_view.hpp"
#include "software_target.hpp"
#include "test_support.hpp"

namespace tr::platform::sdl {
namespace {

// The test's software target, able to make sheets of one colour on its renderer.
struct SoftwareTarget : testing::SoftwareTarget {
  using testing::SoftwareTarget::SoftwareTarget;
  // A w x h sheet of one opaque colour (0xRRGGBB), readable as a software sheet is.
  std::shared_ptr<ImageSheet> sheet(Uint32 rgb, int w = 8, int h = 8) {
    SDL_Texture* t = SDL_CreateTexture(renderer, sheetFormat(), SDL_TEXTUREACCESS_STREAMING, w, h);
    std::vector<Uint32> argb(static_cast<std::size_t>(w) * h, 0xFF000000u | rgb);
    std::vector<Uint32> pixels(argb.size());
    SDL_ConvertPixels(w, h, SDL_PIXELFORMAT_ARGB8888, argb.data(), w * 4, sheetFormat(), pixels.data(),
                      w * 4);
    SDL_UpdateTexture(t, nullptr, pixels.data(), w * 4);
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    auto texture = std::make_shared<SdlTexture>(renderer, t, w, h, life, true);
    return std::make_shared<ImageSheet>(texture, SheetDescription{{SheetFrame{0, 0, w, h}}}, 1);
  }
  std::shared_ptr<RendererLife> life = std::make_shared<RendererLife>();
};

// Hands out storage from one buffer in order and takes nothing back: the same allocations after
// a rewind land at the same addresses, as a busy heap often makes them.
struct Arena {
  alignas(std::max_align_t) unsigned char bytes[1 << 16];
  std::size_t used = 0;
};
template <class T>
struct ArenaAllocator {
  using value_type = T;
  explicit ArenaAllocator(Arena* a) : arena(a) {}
  template <class U>
  ArenaAllocator(const ArenaAllocator<U>& o) : arena(o.arena) {}
  T* allocate(std::size_t n) {
    constexpr std::size_t align = alignof(std::max_align_t);
    const std::size_t at = (arena->used + align - 1) / align * align;
    if (at + n * sizeof(T) > sizeof arena->bytes) throw std::bad_alloc();
    arena->used = at + n * sizeof(T);
    return reinterpret_cast<T*>(arena->bytes + at);
  }
  void deallocate(T*, std::size_t) {}
  template <class U>
  bool operator==(const ArenaAllocator<U>& o) const {
    return arena == o.arena;
  }
  Arena* arena;
};

// A still wall of 20 tiles of `colour` on a grey rectangle, every object and the sheet made in
// the arena; the addresses of the group, its first tile and the sheet are kept in `where`.
std::shared_ptr<Group> wall(SoftwareTarget& target, Arena& arena, Uint32 colour,
                            std::vector<const void*>& where) {
  ArenaAllocator<char> alloc(&arena);
  const std::shared_ptr<ImageSheet> made = target.sheet(colour);
  auto sheet = std::allocate_shared<ImageSheet>(alloc, made->texture(), made->description(), 1);
  auto group = std::allocate_shared<Group>(alloc);
  auto base = std::allocate_shared<RectShape>(alloc, 200, 200);
  base->anchorX = base->anchorY = 0;
  base->fill = {0.5, 0.5, 0.5, 1};
  group->insert(base);
  for (int i = 0; i < 20; ++i) {
    auto tile = std::allocate_shared<Image>(alloc, sheet, 1, 16, 16);
    tile->anchorX = tile->anchorY = 0;
    tile->x = 10 + (i % 5) * 20;
    tile->y = 10 + (i / 5) * 20;
    group->insert(tile);
  }
  where = {group.get(), group->children()[1].get(), sheet.get()};
  return group;
}

TEST(RendererParts, AStillGroupAtAFreedAddressIsDrawnAsItIs) {
  SoftwareTarget target(200, 200);
  ASSERT_TRUE(target.drawer) << SDL_GetError();
  const ContentArea area = letterbox(200, 200, 200, 200);
  Group stage;
  Arena arena;
  std::vector<const void*> first, second;
  stage.insert(wall(target, arena, 0x00FF00, first));
  target.drawer->draw(stage, area);
  target.drawer->draw(stage, area);
  ASSERT_EQ(target.drawer->groupsDrawnFromCache(), 1u);  // kept as a still group
  EXPECT_EQ(target.at(15, 15), 0x00FF00u);

  stage.clear();  // the wall, its tiles and its sheet are let go
  arena.used = 0;
  stage.insert(wall(target, arena, 0xFF0000, second));
  ASSERT_EQ(first, second);  // the new wall, tile and sheet sit where the old ones did
  target.drawer->draw(stage, area);
  EXPECT_EQ(target.at(15, 15), 0xFF0000u);  // red tiles, not the green wall's texture
  EXPECT_EQ(target.at(5, 5), 0x808080u);
  target.drawer->draw(stage, area);
  EXPECT_EQ(target.drawer->groupsDrawnFromCache(), 1u);
  EXPECT_EQ(target.at(15, 15), 0xFF0000u);
  stage.clear();
}

TEST(RendererParts, RowsScrolledOutOfViewAreLeftOutAndRowsInViewDrawn) {
  SoftwareTarget target(100, 200);
  ASSERT_TRUE(target.drawer) << SDL_GetError();
  const ContentArea area = letterbox(100, 200, 100, 200);
  Group stage;
  auto view = std::make_shared<ScrollView>(100, 100);
  view->y = 50;
  stage.insert(view);
  constexpr int kRows = 40, kRowHeight = 10;
  for (int i = 0; i < kRows; ++i) {
    auto row = view->content().add<Group>();
    row->y = i * kRowHeight;
    auto fill = row->add<RectShape>(100, kRowHeight);
    fill->anchorX = fill->anchorY = 0;
    fill->fill = i % 2 ? Color{1, 0, 0, 1} : Color{0, 0, 1, 1};
    auto mark = row->add<CircleShape>(2);  // a second object a row, as a row's texts are
    mark->x = 90;
    mark->y = 5;
  }
  view->setScrollHeight(kRows * kRowHeight);
  struct Case {
    double scroll;
    std::size_t culled;
  };
  // Eleven rows are drawn each time: ten whole ones, or nine and two parts, or ten and the one
  // whose edge touches the frame (within the margin); the other 29 are left out.
  for (const Case& c : {Case{0, 29}, Case{155, 29}, Case{300, 29}, Case{-1, 0}}) {
    SCOPED_TRACE(c.scroll);
    if (c.scroll < 0) {
      view->clip.reset();  // no clip, nothing left out: the rows below the frame show
      view->scrollTo(0);
    } else {
      view->scrollTo(c.scroll);
    }
    target.drawer->draw(stage, area);
    EXPECT_EQ(target.drawer->objectsCulled(), c.culled);
    if (c.scroll < 0) {
      EXPECT_EQ(target.at(10, 155), 0x0000FFu);  // row 10 (blue), below where the frame was
      continue;
    }
    for (int y = 50; y < 150; ++y) {
      const int row = (y - 50 + static_cast<int>(c.scroll)) / kRowHeight;
      const Uint32 expected = row % 2 ? 0xFF0000u : 0x0000FFu;
      ASSERT_EQ(target.at(10, y), expected) << "y " << y << " row " << row;
    }
    EXPECT_EQ(target.at(10, 49), 0u);  // nothing outside the frame
    EXPECT_EQ(target.at(10, 150), 0u);
  }
}

TEST(RendererParts, LostRenderTargetsAreDrawnAgain) {
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError();
  {
    SoftwareTarget target(200, 200);
    ASSERT_TRUE(target.drawer) << SDL_GetError();
    const ContentArea area = letterbox(200, 200, 200, 200);
    Group stage;
    Arena arena;
    std::vector<const void*> where;
    stage.insert(wall(target, arena, 0x00FF00, where));
    target.drawer->draw(stage, area);
    target.drawer->draw(stage, area);
    EXPECT_EQ(target.drawer->stillGroupTexturesMade(), 1u);
    SDL_Event reset{};
    reset.type = SDL_RENDER_TARGETS_RESET;
    SDL_PushEvent(&reset);
    target.drawer->draw(stage, area);
    EXPECT_EQ(target.drawer->stillGroupTexturesMade(), 2u);  // the lost texture was drawn again
    EXPECT_EQ(target.drawer->groupsDrawnFromCache(), 1u);
    EXPECT_EQ(target.at(15, 15), 0x00FF00u);
    target.drawer->draw(stage, area);
    EXPECT_EQ(target.drawer->stillGroupTexturesMade(), 2u);
    stage.clear();
  }
  SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  SDL_QuitSubSystem(SDL_INIT_EVENTS);
}

// Two shapes alike but for their anchors share a look and not a place: each copy lands where the
// shape itself would be drawn.
TEST(RendererParts, AlikeShapesWithOtherAnchorsLandInTheirOwnPlaces) {
  SoftwareTarget target(200, 100);
  ASSERT_TRUE(target.drawer) << SDL_GetError();
  const ContentArea area = letterbox(200, 100, 200, 100);
  Group stage;
  auto first = stage.add<RectShape>(40, 40, 4);  // rounded: drawn through the shape cache
  first->anchorX = first->anchorY = 0;
  first->x = 20, first->y = 30;
  auto second = stage.add<RectShape>(40, 40, 4);
  second->anchorX = second->anchorY = 1;  // its box ends at its place
  second->x = 180, second->y = 70;
  for (auto& r : {first, second}) r->fill = {1, 0, 0, 0.5};
  // Half red over black; the copy applies the opacity itself and may round a level down.
  auto halfRed = [&](int x, int y) {
    const Uint32 p = target.at(x, y);
    return (p & 0xFFFF) == 0 && (p >> 16) >= 126 && (p >> 16) <= 129;
  };
  for (int frame = 0; frame < 3; ++frame) {  // drawn, then copied from the texture made
    SCOPED_TRACE(frame);
    target.drawer->draw(stage, area);
    EXPECT_TRUE(halfRed(40, 50));   // the first's middle
    EXPECT_TRUE(halfRed(160, 50));  // the second's middle
    EXPECT_EQ(target.at(100, 50), 0u);
    EXPECT_EQ(target.at(185, 50), 0u);  // nothing past the second's right edge
  }
}

TEST(RendererParts, TheStrategyIsChosenFromTheRenderer) {
  SoftwareTarget target(10, 10);
  ASSERT_TRUE(target.drawer) << SDL_GetError();
  EXPECT_TRUE(target.drawer->strategy().software);
  EXPECT_TRUE(target.drawer->strategy().stillGroups);
  EXPECT_FALSE(glIsSoftware(target.renderer));  // not a GL renderer at all
}

TEST(RendererParts, AStillGroupOnGlDrawsTheSameThroughItsTexture) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no DISPLAY: the test command runs these under xvfb-run";
  testing::TempDir dir;
  const std::string png = dir.file("tiles.png");
  testing::writePng(png, 16, 8, [](int x, int y) {
    const bool border = x % 8 == 0 || y == 0;
    return x < 8 ? (border ? 0xFFFFFF80u : 0x00FF00FFu) : (border ? 0x00000040u : 0xFF0000FFu);
  });
  BackendOptions options;
  options.pixelWidth = 480;  // 1.5 pixels a unit
  options.pixelHeight = 720;
  options.acceleratedOnSoftwareGl = true;  // Xvfb's GL is llvmpipe, which the window would pass over
  std::string error;
  auto backend = makeSdlBackend(options, &error);
  ASSERT_TRUE(backend) << error;
  const ContentArea area = letterbox(320, 480, 480, 720);
  auto sheet = std::make_shared<ImageSheet>(
      backend->loadTexture(png), SheetDescription{{SheetFrame{0, 0, 8, 8}, SheetFrame{8, 0, 8, 8}}}, 1);
  Group stage;
  auto wall = stage.add<Group>();
  auto base = wall->add<RectShape>(320, 480);
  base->anchorX = base->anchorY = 0;
  base->fill = {0.1, 0.1, 0.5, 1};
  for (int i = 0; i < 40; ++i) {
    auto tile = wall->add<Image>(sheet, 1 + i % 2, 15, 15);
    tile->anchorX = tile->anchorY = 0;
    // No edge exactly on a pixel's centre: GL draws into a texture upside down, so such an edge
    // falls the other way there (see sdl_renderer.hpp).
    tile->x = 5.1 + (i % 8) * 20.2;
    tile->y = 5.1 + (i / 8) * 20.2;
  }
  auto over = stage.add<Image>(sheet, 2, 30, 30);  // drawn over the wall's copy
  over->x = 100.25;
  over->y = 300.5;
  over->rotation = 15;
  auto shot = [&](const std::string& name) {
    const std::string path = dir.file(name);
    EXPECT_TRUE(backend->screenshot(stage, area, path, &error)) << error;
    return testing::readPng(path);
  };
  wall->clip = Bounds{-1000, -1000, 1000, 1000};  // clipped (by nothing) groups are drawn directly
  const testing::Pixels direct = shot("direct.png");
  wall->clip.reset();
  const testing::Pixels cached = shot("cached.png");
  const testing::Pixels again = shot("again.png");
  ASSERT_EQ(direct.width, 480);
  ASSERT_EQ(cached.rgb.size(), direct.rgb.size());
  int differing = 0;
  for (std::size_t i = 0; i < direct.rgb.size(); ++i) {
    differing += direct.rgb[i] == cached.rgb[i] ? 0 : 1;
    differing += direct.rgb[i] == again.rgb[i] ? 0 : 1;
  }
  EXPECT_EQ(differing, 0);
  int peak = 0, fx = -1, fy = -1;
  for (int y = 0; y < direct.height; ++y)
    for (int x = 0; x < direct.width; ++x) {
      const testing::Rgb a = direct.at(x, y), b = cached.at(x, y);
      const int d = std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
      if (d > 0 && fx < 0) fx = x, fy = y;
      peak = std::max(peak, d);
    }
  EXPECT_EQ(peak, 0) << fx << "," << fy;
  EXPECT_TRUE(testing::near(cached.at(15, 15), {0, 255, 0}, 3));  // a green tile, not the base
}

}  // namespace
}  // namespace tr::platform::sdl
