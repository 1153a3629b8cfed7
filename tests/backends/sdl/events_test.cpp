// SDL events pushed into the queue come out of pollEvents as the platform's events, touches in
// content units.
#include <SDL.h>
#include <gtest/gtest.h>

#include "platform/backend.hpp"
#include "platform/content_area.hpp"
#include "sdl_events.hpp"

namespace tr::platform {
namespace {

using namespace sdl::testing;

class BackendEvents : public ::testing::Test {
 protected:
  void SetUp() override {
    BackendOptions options;
    options.pixelWidth = 800;
    options.pixelHeight = 960;
    std::string error;
    backend = makeHeadlessBackend(options, &error);
    ASSERT_TRUE(backend) << error;
    area = letterbox(320, 480, 800, 960);  // scale 2, 80-pixel bars left and right
    backend->pollEvents(area);             // whatever SDL queued at start
  }

  std::unique_ptr<Backend> backend;
  ContentArea area;
};

TEST_F(BackendEvents, MouseIsTouchZeroInContentUnits) {
  pushMouseMotion(100, 100);  // no button held: not a touch
  pushMouseButton(SDL_MOUSEBUTTONDOWN, 80, 0);
  pushMouseMotion(180, 200);
  pushMouseButton(SDL_MOUSEBUTTONUP, 720, 960);
  pushMouseMotion(300, 300);  // released: not a touch
  const auto events = backend->pollEvents(area);
  ASSERT_EQ(events.size(), 3u);
  const TouchPhase phases[] = {TouchPhase::began, TouchPhase::moved, TouchPhase::ended};
  const Point at[] = {{0, 0}, {50, 100}, {320, 480}};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    ASSERT_EQ(events[i].type, BackendEvent::Type::touch);
    EXPECT_EQ(events[i].touch.phase, phases[i]);
    EXPECT_EQ(events[i].touch.id, 0);
    EXPECT_DOUBLE_EQ(events[i].touch.x, at[i].x);
    EXPECT_DOUBLE_EQ(events[i].touch.y, at[i].y);
  }
}

TEST_F(BackendEvents, FingersHaveTheirOwnIds) {
  pushFinger(SDL_FINGERDOWN, 77, 0.5f, 0.5f);
  pushFinger(SDL_FINGERDOWN, 91, 0.1f, 0.25f);
  pushFinger(SDL_FINGERMOTION, 77, 0.6f, 0.5f);
  pushFinger(SDL_FINGERUP, 77, 0.6f, 0.5f);
  pushFinger(SDL_FINGERMOTION, 12345, 0.3f, 0.3f);  // never went down
  pushFinger(SDL_FINGERDOWN, 55, 0.2f, 0.2f);       // takes the id the first finger gave back
  const auto events = backend->pollEvents(area);
  ASSERT_EQ(events.size(), 5u);
  EXPECT_EQ(events[0].touch.id, 1);
  EXPECT_EQ(events[1].touch.id, 2);
  EXPECT_EQ(events[4].touch.id, 1);
  EXPECT_EQ(events[0].touch.phase, TouchPhase::began);
  EXPECT_NEAR(events[0].touch.x, 160, 1e-3);  // 400 px is the middle of the content
  EXPECT_NEAR(events[0].touch.y, 240, 1e-3);
  EXPECT_NE(events[0].touch.id, 0);
  EXPECT_NE(events[1].touch.id, events[0].touch.id);
  EXPECT_NEAR(events[1].touch.x, 0, 1e-3);  // 80 px: the content's left edge
  EXPECT_NEAR(events[1].touch.y, 120, 1e-3);
  EXPECT_EQ(events[2].touch.phase, TouchPhase::moved);
  EXPECT_EQ(events[2].touch.id, events[0].touch.id);
  EXPECT_NEAR(events[2].touch.x, 200, 1e-2);
  EXPECT_EQ(events[3].touch.phase, TouchPhase::ended);
  EXPECT_EQ(events[3].touch.id, events[0].touch.id);
}

TEST_F(BackendEvents, LifecycleAndQuit) {
  pushPlain(SDL_APP_WILLENTERBACKGROUND);
  pushWindowEvent(SDL_WINDOWEVENT_MINIMIZED);  // already suspended: once is enough
  pushPlain(SDL_APP_DIDENTERFOREGROUND);
  pushWindowEvent(SDL_WINDOWEVENT_MINIMIZED);
  pushWindowEvent(SDL_WINDOWEVENT_RESTORED);
  pushWindowEvent(SDL_WINDOWEVENT_RESTORED);
  pushPlain(SDL_QUIT);
  const auto events = backend->pollEvents(area);
  using T = BackendEvent::Type;
  std::vector<T> types;
  for (const auto& e : events) types.push_back(e.type);
  EXPECT_EQ(types, (std::vector<T>{T::suspend, T::resume, T::suspend, T::resume, T::quit}));
}

TEST_F(BackendEvents, WaitReturnsEarlyForInput) {
  pushPlain(SDL_QUIT);
  const Uint64 start = SDL_GetTicks64();
  backend->waitMs(10000);
  EXPECT_LT(SDL_GetTicks64() - start, 5000u);  // a queued event ends the wait at once
  EXPECT_EQ(backend->pollEvents(area).size(), 1u);
}

}  // namespace
}  // namespace tr::platform
