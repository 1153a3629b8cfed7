// The same scene in a real window (under Xvfb in the test command) and headless: the software
// renderer gives identical pixels; the accelerated one puts things in the same places.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>

#include "backends/sdl/render_strategy.hpp"
#include "backends/sdl/window_size.hpp"
#include "platform/backend.hpp"
#include "platform/content_area.hpp"
#include "platform/display.hpp"
#include "platform/image_sheet.hpp"
#include "test_support.hpp"

namespace tr::platform {
namespace {

using sdl::testing::near;
using sdl::testing::Pixels;
using sdl::testing::readPng;
using sdl::testing::Rgb;
using sdl::testing::TempDir;
using sdl::testing::writePng;

struct Scene {
  Group stage;
  std::shared_ptr<Texture> texture;
};

// Sprites, a rotated sprite, shapes, a clip and translucency, letterboxed.
void buildScene(Scene& s, Backend& backend, const std::string& png) {
  s.texture = backend.loadTexture(png);
  ASSERT_TRUE(s.texture);
  SheetDescription desc;
  desc.frames = {SheetFrame{0, 0, 8, 8}, SheetFrame{8, 0, 8, 8}};
  auto sheet = std::make_shared<ImageSheet>(s.texture, desc, 1);
  auto bg = s.stage.add<RectShape>(320, 480);
  bg->anchorX = bg->anchorY = 0;
  bg->fill = {0.2, 0.3, 0.4, 1};
  for (int i = 0; i < 20; ++i) {
    auto img = s.stage.add<Image>(sheet, 1 + i % 2, 16, 16);
    img->x = 20 + 14 * i;
    img->y = 40;
  }
  auto turned = s.stage.add<Image>(sheet, 2, 40, 40);
  turned->x = 100;
  turned->y = 120;
  turned->rotation = 30;
  auto circle = s.stage.add<CircleShape>(30);
  circle->x = 200;
  circle->y = 200;
  circle->fill = {1, 0.5, 0, 0.7};
  circle->stroke = {1, 1, 1, 1};
  circle->strokeWidth = 3;
  auto clipped = s.stage.add<Group>();
  clipped->x = 40;
  clipped->y = 300;
  clipped->clip = Bounds{0, 0, 60, 30};
  auto poly = clipped->add<PolygonShape>(std::vector<Point>{{0, 0}, {80, 10}, {40, 60}});
  poly->x = 30;
  poly->y = 20;
  poly->fill = {0, 1, 0.5, 1};
  auto line = s.stage.add<LineShape>(std::vector<Point>{{0, 0}, {120, 40}});
  line->x = 150;
  line->y = 380;
  line->strokeWidth = 5;
}

Pixels render(bool headless, const BackendOptions& options, const std::string& png, const std::string& out) {
  std::string error;
  auto backend = headless ? makeHeadlessBackend(options, &error) : makeSdlBackend(options, &error);
  EXPECT_TRUE(backend) << error;
  if (!backend) return {};
  Scene scene;
  buildScene(scene, *backend, png);
  const ContentArea area = letterbox(320, 480, options.pixelWidth, options.pixelHeight);
  backend->render(scene.stage, area);
  EXPECT_TRUE(backend->screenshot(scene.stage, area, out, &error)) << error;
  return readPng(out);
}

class WindowRender : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no DISPLAY: the test command runs these under xvfb-run";
    writePng(png, 16, 8, [](int x, int y) {
      if (x < 8) return (x + y) % 2 ? 0xFF0000FFu : 0xFFFF00FFu;
      return 0x0000FFC0u;
    });
  }
  BackendOptions options(bool software) {
    BackendOptions o;
    o.softwareRenderer = software;
    o.pixelWidth = 440;  // 1.25 pixels a unit, 20-pixel bars left and right
    o.pixelHeight = 600;
    return o;
  }
  TempDir dir;
  std::string png = dir.file("sheet.png");
};

TEST_F(WindowRender, SoftwareWindowMatchesHeadless) {
  const Pixels headless = render(true, options(true), png, dir.file("headless.png"));
  const Pixels window = render(false, options(true), png, dir.file("window.png"));
  ASSERT_EQ(headless.width, 440);
  ASSERT_EQ(window.width, 440);
  ASSERT_EQ(window.height, headless.height);
  int differing = 0;
  for (std::size_t i = 0; i < window.rgb.size(); ++i) differing += window.rgb[i] == headless.rgb[i] ? 0 : 1;
  EXPECT_EQ(differing, 0);
  EXPECT_EQ(headless.at(10, 300), (Rgb{0, 0, 0}));  // a bar
  EXPECT_NE(headless.at(200, 300), (Rgb{0, 0, 0}));
}

TEST_F(WindowRender, AcceleratedWindowPutsThingsInTheSamePlaces) {
  const Pixels headless = render(true, options(true), png, dir.file("headless.png"));
  BackendOptions gl = options(false);
  gl.acceleratedOnSoftwareGl = true;  // Xvfb's GL is llvmpipe, which the window would pass over
  const Pixels window = render(false, gl, png, dir.file("accelerated.png"));
  ASSERT_EQ(window.width, 440);
  ASSERT_EQ(window.height, 600);
  // Well inside flat areas, away from edges where rasterisers may differ by a pixel.
  for (auto [x, y] : {std::pair{10, 300}, {200, 30}, {250, 250}, {250, 210}}) {
    SCOPED_TRACE(std::to_string(x) + "," + std::to_string(y));
    EXPECT_TRUE(near(window.at(x, y), headless.at(x, y), 3));
  }
}

// SDL keeps the texture it shows a software frame through under this name; without one, the
// frame goes to the window's own framebuffer.
bool framesGoThroughATexture(SDL_Window* window) {
  return SDL_GetWindowData(window, "_SDL_WindowTextureData") != nullptr;
}

SDL_Window* newestWindow() {
  SDL_Window* window = nullptr;
  for (Uint32 id = 1; id < 1000; ++id) {
    if (SDL_Window* w = SDL_GetWindowFromID(id)) window = w;
  }
  return window;
}

// A frame our software path drew reaches the window without being drawn again: through GL, on
// llvmpipe, showing it cost more than drawing it. Asked for (--software) or chosen because
// Xvfb's GL is itself software.
TEST_F(WindowRender, ASoftwareFrameIsShownWithoutGl) {
  {
    // SDL's own choice, which the game overrides: the check below sees a texture when there is one.
    SDL_ResetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION);
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    SDL_Window* bare = SDL_CreateWindow("bare", 0, 0, 64, 64, SDL_WINDOW_HIDDEN);
    ASSERT_TRUE(bare) << SDL_GetError();
    SDL_Renderer* renderer = SDL_CreateRenderer(bare, -1, SDL_RENDERER_SOFTWARE);
    ASSERT_TRUE(renderer) << SDL_GetError();
    const bool sdlUsesATexture = framesGoThroughATexture(bare);
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(bare);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    if (!sdlUsesATexture) GTEST_SKIP() << "this SDL shows software frames without GL by itself";
  }
  for (bool asked : {true, false}) {
    SCOPED_TRACE(asked ? "--software" : "GL found to be software");
    std::string error;
    auto backend = makeSdlBackend(options(asked), &error);
    ASSERT_TRUE(backend) << error;
    SDL_Window* window = newestWindow();
    ASSERT_TRUE(window);
    SDL_RendererInfo info;
    ASSERT_EQ(SDL_GetRendererInfo(SDL_GetRenderer(window), &info), 0);
    if (!(info.flags & SDL_RENDERER_SOFTWARE)) {
      EXPECT_FALSE(asked);
      continue;  // a real GPU: the accelerated renderer is kept
    }
    Group stage;
    auto content = stage.add<RectShape>(320, 480);
    content->fill = {0, 1, 0, 1};
    backend->render(stage, letterbox(320, 480, 440, 600));
    EXPECT_FALSE(framesGoThroughATexture(window));
  }
}

// What xdpyinfo says of the display: whether it offers direct rendering (DRI3 or DRI2), or
// nothing when it cannot be asked.
std::optional<bool> displayOffersDri() {
  FILE* out = popen("xdpyinfo 2>/dev/null", "r");
  if (!out) return std::nullopt;
  std::string text;
  char buffer[4096];
  while (std::size_t n = std::fread(buffer, 1, sizeof buffer, out)) text.append(buffer, n);
  if (pclose(out) != 0 || text.find("number of extensions") == std::string::npos) return std::nullopt;
  return text.find("    DRI3\n") != std::string::npos || text.find("    DRI2\n") != std::string::npos;
}

// An X server without direct rendering (the test command's Xvfb) can give only a GL drawn by the
// CPU, which the game would pass over: it does not load GL to find that out.
TEST_F(WindowRender, WithoutDirectRenderingGlIsNotTried) {
  const std::optional<bool> dri = displayOffersDri();
  if (!dri) GTEST_SKIP() << "xdpyinfo is not installed (scripts/install-deps.sh installs it)";
  std::string error;
  auto backend = makeSdlBackend(options(false), &error);
  ASSERT_TRUE(backend) << error;
  SDL_Window* window = newestWindow();
  ASSERT_TRUE(window);
  EXPECT_EQ(sdl::glCanOnlyBeSoftware(window), !*dri);
  if (*dri) GTEST_SKIP() << "this display renders directly: GL is tried, as it should be";
  EXPECT_FALSE(SDL_GetWindowFlags(window) & SDL_WINDOW_OPENGL);  // a GL renderer makes it a GL window
  SDL_RendererInfo info;
  ASSERT_EQ(SDL_GetRendererInfo(SDL_GetRenderer(window), &info), 0);
  EXPECT_TRUE(info.flags & SDL_RENDERER_SOFTWARE);
}

// The game laid out in a column of a wide window (300 of its 440 pixels): what it draws beyond its
// own screen, a line scrolling in from a side, stays out of the bars.
TEST_F(WindowRender, NothingIsDrawnIntoTheBars) {
  std::string error;
  auto backend = makeSdlBackend(options(true), &error);
  ASSERT_TRUE(backend) << error;
  Group stage;
  auto wide = stage.add<RectShape>(600, 100);
  wide->x = 160;
  wide->y = 240;
  wide->fill = {1, 0, 0, 1};
  const ContentArea column = letterbox(320, 480, 300, 600);
  ASSERT_TRUE(backend->screenshot(stage, column, dir.file("column.png"), &error)) << error;
  const Pixels shot = readPng(dir.file("column.png"));
  ASSERT_EQ(shot.width, 440);
  // Shown 1.25 pixels a unit, the column's 320 units from x 20 to 420.
  for (int x : {2, 18, 422, 437}) EXPECT_EQ(shot.at(x, 300), (Rgb{0, 0, 0})) << x;
  for (int x : {22, 220, 417}) EXPECT_EQ(shot.at(x, 300), (Rgb{255, 0, 0})) << x;
}

TEST(WindowSize, TheFirstWindowKeepsThePhonesShapeAndFitsTheDisplay) {
  using sdl::fitWindow;
  using sdl::WindowSize;
  const struct {
    WindowSize phone;
    std::optional<WindowSize> usable;
    WindowSize expected;
  } cases[] = {
      {{540, 960}, WindowSize{1366, 736}, {396, 704}},       // a laptop: the height decides
      {{540, 960}, WindowSize{1920, 1040}, {540, 960}},      // room enough: the phone's own size
      {{1242, 2688}, WindowSize{1280, 1024}, {458, 992}},    // a tall phone on a small screen
      {{1536, 2048}, WindowSize{1000, 3000}, {1000, 1333}},  // a narrow display: the width decides
      {{540, 960}, std::nullopt, {540, 960}},                // nothing known of the display
      {{540, 960}, WindowSize{0, 0}, {540, 960}},
  };
  for (const auto& c : cases) {
    const WindowSize got = fitWindow(c.phone, c.usable);
    EXPECT_EQ(got, c.expected) << c.phone.width << "x" << c.phone.height << ": " << got.width << "x"
                               << got.height;
  }
}

TEST(WindowSize, DenserDisplaysGetMorePixelsAndAReadableLeast) {
  const struct {
    std::optional<double> dpi;
    double scale;
  } dpis[] = {{std::nullopt, 1}, {0.0, 1},   {72.0, 1},  {96.0, 1},  {120.0, 1.25},
              {144.0, 1.5},      {192.0, 2}, {200.0, 2}, {288.0, 3}, {1000.0, 4}};
  for (const auto& d : dpis) EXPECT_DOUBLE_EQ(sdl::dpiScale(d.dpi), d.scale) << d.dpi.value_or(-1);
  EXPECT_EQ(sdl::scaled({540, 960}, 2), (sdl::WindowSize{1080, 1920}));
  EXPECT_EQ(sdl::scaled({540, 960}, 1.25), (sdl::WindowSize{675, 1200}));
  // The content area at one pixel per unit, times the scale, but never more than the display holds.
  EXPECT_EQ(sdl::minimumWindow({320, 569}, 1, sdl::WindowSize{1920, 1200}), (sdl::WindowSize{320, 569}));
  EXPECT_EQ(sdl::minimumWindow({320, 569}, 2, sdl::WindowSize{1920, 1200}), (sdl::WindowSize{640, 1138}));
  EXPECT_EQ(sdl::minimumWindow({320, 569}, 2, sdl::WindowSize{1280, 800}),
            (sdl::WindowSize{640, 800 - sdl::kTitleBarAllowance}));
  EXPECT_EQ(sdl::minimumWindow({320, 569}, 1, std::nullopt), (sdl::WindowSize{320, 569}));
}

TEST(WindowSize, OnlyANormalWindowsSizeIsOneToOpenAt) {
  const sdl::WindowSize display{1280, 1024};
  EXPECT_TRUE(sdl::isNormalSize({400, 700}, false, display));
  EXPECT_TRUE(sdl::isNormalSize({1280, 1005}, false, display));   // as tall as it may be, but not all of it
  EXPECT_FALSE(sdl::isNormalSize({400, 700}, true, display));     // maximised or fullscreen by SDL's flags
  EXPECT_FALSE(sdl::isNormalSize({1280, 1024}, false, display));  // a window manager's fullscreen
  EXPECT_FALSE(sdl::isNormalSize({1300, 1100}, false, display));
  EXPECT_TRUE(sdl::isNormalSize({1280, 1024}, false, std::nullopt));  // nothing known of the display
}

TEST(WindowSize, TheChosenSizeIsKeptPerPhoneSize) {
  TempDir dir;
  const std::string file = dir.file("window_size");
  EXPECT_FALSE(sdl::readWindowSize(file, {540, 960}));
  ASSERT_TRUE(sdl::writeWindowSize(file, {540, 960}, {300, 700}));
  EXPECT_EQ(sdl::readWindowSize(file, {540, 960}), (sdl::WindowSize{300, 700}));
  EXPECT_FALSE(sdl::readWindowSize(file, {1242, 2688}));  // kept for another phone
  EXPECT_FALSE(sdl::writeWindowSize(file, {540, 960}, {0, 700}));
  for (const char* junk :
       {"", "window 540 960", "window 540 960 5 5", "pane 540 960 300 700", "window a b c d"}) {
    std::ofstream(file) << junk;
    EXPECT_FALSE(sdl::readWindowSize(file, {540, 960})) << junk;
  }
}

// The window the player drags to another size: the content stays whole, letterboxed, and the next
// window opens at that size.
TEST_F(WindowRender, AResizedWindowLetterboxesAndIsRemembered) {
  BackendOptions o;
  o.pixelWidth = 1242;
  o.pixelHeight = 2688;
  o.softwareRenderer = true;
  o.fitToDisplay = true;
  o.windowSizeFile = dir.file("window_size");
  std::string error;
  auto backend = makeSdlBackend(o, &error);
  ASSERT_TRUE(backend) << error;
  Group stage;
  auto content = stage.add<RectShape>(222, 480);
  content->anchorX = content->anchorY = 0;
  content->fill = {1, 0, 0, 1};
  const ContentArea area = letterbox(222, 480, 1242, 2688);

  ASSERT_TRUE(backend->screenshot(stage, area, dir.file("first.png"), &error)) << error;
  const Pixels first = readPng(dir.file("first.png"));
  SDL_Rect usable;
  ASSERT_EQ(SDL_GetDisplayUsableBounds(0, &usable), 0);
  EXPECT_LE(first.height, usable.h);  // a window of 2688 would not fit
  EXPECT_NEAR(static_cast<double>(first.width) / first.height, 1242.0 / 2688, 0.01);
  EXPECT_EQ(first.at(first.width / 2, first.height / 2), (Rgb{255, 0, 0}));

  SDL_Window* window = newestWindow();  // ours
  ASSERT_TRUE(window);
  EXPECT_TRUE(SDL_GetWindowFlags(window) & SDL_WINDOW_RESIZABLE);
  SDL_SetWindowSize(window, 600, 700);
  for (int i = 0; i < 50 && !sdl::readWindowSize(o.windowSizeFile, {1242, 2688}); ++i) {
    backend->pollEvents(area);
    SDL_Delay(10);
  }
  ASSERT_TRUE(backend->screenshot(stage, area, dir.file("resized.png"), &error)) << error;
  const Pixels resized = readPng(dir.file("resized.png"));
  ASSERT_EQ(resized.width, 600);
  ASSERT_EQ(resized.height, 700);
  // 700 high holds 323 wide of the phone's shape: bars left and right, the content whole between.
  EXPECT_EQ(resized.at(300, 5), (Rgb{255, 0, 0}));
  EXPECT_EQ(resized.at(300, 695), (Rgb{255, 0, 0}));
  EXPECT_EQ(resized.at(20, 350), (Rgb{0, 0, 0}));
  EXPECT_EQ(resized.at(580, 350), (Rgb{0, 0, 0}));
  EXPECT_EQ(sdl::readWindowSize(o.windowSizeFile, {1242, 2688}), (sdl::WindowSize{600, 700}));

  backend.reset();
  auto again = makeSdlBackend(o, &error);
  ASSERT_TRUE(again) << error;
  ASSERT_TRUE(again->screenshot(stage, area, dir.file("again.png"), &error)) << error;
  const Pixels reopened = readPng(dir.file("again.png"));
  EXPECT_EQ(reopened.width, 600);
  EXPECT_EQ(reopened.height, 700);
}

}  // namespace
}  // namespace tr::platform
