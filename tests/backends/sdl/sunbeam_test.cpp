// The software renderer's sunbeam: rays from the centre, brighter than the glow between them, and
// worked out again only when the seed, the size or the place changes.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "backends/sdl/sdl_renderer.hpp"
#include "backends/sdl/shape_mesh.hpp"
#include "backends/sdl/sunbeam_image.hpp"
#include "platform/content_area.hpp"
#include "software_target.hpp"

namespace tr::platform::sdl {
namespace {

// A point `radius` pixels out from (cx, cy) at `angle`.
void along(double cx, double cy, double angle, double radius, int* x, int* y) {
  *x = static_cast<int>(std::floor(cx + std::cos(angle) * radius));
  *y = static_cast<int>(std::floor(cy + std::sin(angle) * radius));
}

// True when no ray of the seed comes within `margin` radians of `angle`.
bool betweenRays(double seed, double angle, double margin) {
  for (const SunbeamRay& ray : sunbeamRays(seed)) {
    for (double turn : {-2 * M_PI, 0.0, 2 * M_PI}) {
      if (angle + turn > ray.startAngle - margin && angle + turn < ray.endAngle + margin) return false;
    }
  }
  return true;
}

using testing::SoftwareTarget;

class SoftwareSunbeam : public ::testing::Test {
 protected:
  void SetUp() override {
    area = letterbox(200, 200, 400, 400);  // 2 pixels a unit
    sun = stage.add<CircleShape>(5);
    sun->x = 100;
    sun->y = 100;
    sun->xScale = sun->yScale = 16;  // radius 160 pixels, as the grown play disc is drawn
    sun->sunbeam = SunbeamFill{0.5, 0.5, 1, 70};
  }
  Group stage;
  std::shared_ptr<CircleShape> sun;
  ContentArea area;
};

TEST_F(SoftwareSunbeam, RaysFromTheCentreAreBrighterThanTheGlowBetweenThem) {
  // Straight into the target's pixels, and through a texture of its own: the same rays.
  for (bool intoSurface : {true, false}) {
    SCOPED_TRACE(intoSurface ? "into the surface" : "through a texture");
    SoftwareTarget target(400, 400);
    ASSERT_TRUE(target.drawer) << SDL_GetError();
    if (intoSurface) target.drawer->setTargetSurface(target.surface);
    for (double seed : {70.0, 75.5, 80.0}) {
      SCOPED_TRACE(seed);
      sun->sunbeam->seed = seed;
      target.drawer->draw(stage, area);
      if (!intoSurface) SDL_RenderFlush(target.renderer);
      int rays = 0;
      for (const SunbeamRay& ray : sunbeamRays(seed)) {
        if (ray.intensity < 0.4) continue;  // a faint ray is hard to tell from the glow
        const double mid = (ray.startAngle + ray.endAngle) / 2;
        // Along the ray, at three distances out, brighter than just beside it on either side.
        for (double radius : {40.0, 90.0, 140.0}) {
          int x, y;
          along(200, 200, mid, radius, &x, &y);
          const int lit = target.blue(x, y);
          for (double beside : {ray.startAngle - 0.12, ray.endAngle + 0.12}) {
            if (!betweenRays(seed, beside, 0.04)) continue;
            along(200, 200, beside, radius, &x, &y);
            EXPECT_GT(lit, target.blue(x, y) + 15) << "ray at " << mid << " radius " << radius;
          }
        }
        ++rays;
      }
      EXPECT_GE(rays, 4);
      // The glow lights the whole disc and nothing beyond it; brightest towards the centre.
      for (double angle = 0; angle < 2 * M_PI; angle += 0.05) {
        if (!betweenRays(seed, angle, 0.04)) continue;
        int x, y;
        along(200, 200, angle, 150, &x, &y);
        EXPECT_GT(target.blue(x, y), 30);
        const int rim = target.blue(x, y);
        along(200, 200, angle, 30, &x, &y);
        EXPECT_GT(target.blue(x, y), rim);
        along(200, 200, angle, 170, &x, &y);
        EXPECT_EQ(target.blue(x, y), 0);
      }
    }
  }
}

TEST_F(SoftwareSunbeam, WorkedOutAgainOnlyWhenItChanges) {
  SoftwareTarget target(400, 400);
  ASSERT_TRUE(target.drawer) << SDL_GetError();
  DisplayRenderer& drawer = *target.drawer;  // through a texture: no target surface given
  drawer.draw(stage, area);
  drawer.draw(stage, area);
  EXPECT_EQ(drawer.sunbeamTableBuilds(), 1u);
  EXPECT_EQ(drawer.sunbeamRayBuilds(), 1u);
  EXPECT_EQ(drawer.sunbeamTextureWrites(), 1u);

  // A new seed: new rays written into the texture, the per-pixel table kept.
  sun->sunbeam->seed = 70.4;
  drawer.draw(stage, area);
  EXPECT_EQ(drawer.sunbeamTableBuilds(), 1u);
  EXPECT_EQ(drawer.sunbeamRayBuilds(), 2u);
  EXPECT_EQ(drawer.sunbeamTextureWrites(), 2u);

  // Growing or moving: the table too.
  sun->xScale = sun->yScale = 17;
  drawer.draw(stage, area);
  sun->x = 101;
  drawer.draw(stage, area);
  EXPECT_EQ(drawer.sunbeamTableBuilds(), 3u);
  EXPECT_EQ(drawer.sunbeamRayBuilds(), 2u);
  EXPECT_EQ(drawer.sunbeamTextureWrites(), 4u);

  // Only what is on the target is worked on: a disc far larger than the screen still draws.
  sun->xScale = sun->yScale = 400;
  drawer.draw(stage, area);
  SDL_RenderFlush(target.renderer);
  EXPECT_GT(target.blue(10, 10), 0);
}

TEST(SunbeamImage, ACentreOutsideTheOutlineIsLeftToTheCaller) {
  SunbeamImage image;
  SunbeamPlacement placement;
  placement.m = {1, 0, 0, 1, 0, 0};
  placement.outline = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  placement.centre = {20, 5};
  placement.w = placement.h = 10;
  EXPECT_FALSE(image.place(placement));
  placement.centre = {5, 5};
  EXPECT_TRUE(image.place(placement));
  image.setSeed(1);
  EXPECT_GT(image.alphaAt(5, 5), 0);
  EXPECT_EQ(image.alphaAt(30, 5), 0);  // outside the placement
}

}  // namespace
}  // namespace tr::platform::sdl
