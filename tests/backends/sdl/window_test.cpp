// The same scene in a real window (under Xvfb in the test command) and headless: the software
// renderer gives identical pixels; the accelerated one puts things in the same places.
#include <gtest/gtest.h>

#include <cstdlib>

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

Pixels render(const BackendOptions& options, const std::string& png, const std::string& out) {
  std::string error;
  auto backend = makeSdlBackend(options, &error);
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
  BackendOptions options(bool headless, bool software) {
    BackendOptions o;
    o.headless = headless;
    o.softwareRenderer = software;
    o.pixelWidth = 440;  // 1.25 pixels a unit, 20-pixel bars left and right
    o.pixelHeight = 600;
    return o;
  }
  TempDir dir;
  std::string png = dir.file("sheet.png");
};

TEST_F(WindowRender, SoftwareWindowMatchesHeadless) {
  const Pixels headless = render(options(true, true), png, dir.file("headless.png"));
  const Pixels window = render(options(false, true), png, dir.file("window.png"));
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
  const Pixels headless = render(options(true, true), png, dir.file("headless.png"));
  const Pixels window = render(options(false, false), png, dir.file("accelerated.png"));
  ASSERT_EQ(window.width, 440);
  ASSERT_EQ(window.height, 600);
  // Well inside flat areas, away from edges where rasterisers may differ by a pixel.
  for (auto [x, y] : {std::pair{10, 300}, {200, 30}, {250, 250}, {250, 210}}) {
    SCOPED_TRACE(std::to_string(x) + "," + std::to_string(y));
    EXPECT_TRUE(near(window.at(x, y), headless.at(x, y), 3));
  }
}

}  // namespace
}  // namespace tr::platform
