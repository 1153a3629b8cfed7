// SDL events pushed into the queue come out of pollEvents as the platform's events, touches in
// content units.
#include <SDL.h>
#include <gtest/gtest.h>

#include "platform/backend.hpp"
#include "platform/content_area.hpp"

namespace tr::platform {
namespace {

class BackendEvents : public ::testing::Test {
 protected:
  void SetUp() override {
    BackendOptions options;
    options.headless = true;
    options.pixelWidth = 800;
    options.pixelHeight = 960;
    std::string error;
    backend = makeSdlBackend(options, &error);
    ASSERT_TRUE(backend) << error;
    area = letterbox(320, 480, 800, 960);  // scale 2, 80-pixel bars left and right
    backend->pollEvents(area);             // whatever SDL queued at start
  }
  void push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }
  void mouseButton(Uint32 type, int x, int y) {
    SDL_Event e{};
    e.type = type;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = x;
    e.button.y = y;
    push(e);
  }
  void mouseMotion(int x, int y) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    push(e);
  }
  void finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    push(e);
  }
  void window(SDL_WindowEventID what) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = what;
    push(e);
  }
  void plain(Uint32 type) {
    SDL_Event e{};
    e.type = type;
    push(e);
  }

  std::unique_ptr<Backend> backend;
  ContentArea area;
};

TEST_F(BackendEvents, MouseIsTouchZeroInContentUnits) {
  mouseMotion(100, 100);  // no button held: not a touch
  mouseButton(SDL_MOUSEBUTTONDOWN, 80, 0);
  mouseMotion(180, 200);
  mouseButton(SDL_MOUSEBUTTONUP, 720, 960);
  mouseMotion(300, 300);  // released: not a touch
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
  finger(SDL_FINGERDOWN, 77, 0.5f, 0.5f);
  finger(SDL_FINGERDOWN, 91, 0.1f, 0.25f);
  finger(SDL_FINGERMOTION, 77, 0.6f, 0.5f);
  finger(SDL_FINGERUP, 77, 0.6f, 0.5f);
  finger(SDL_FINGERMOTION, 12345, 0.3f, 0.3f);  // never went down
  finger(SDL_FINGERDOWN, 55, 0.2f, 0.2f);       // takes the id the first finger gave back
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
  plain(SDL_APP_WILLENTERBACKGROUND);
  window(SDL_WINDOWEVENT_MINIMIZED);  // already suspended: once is enough
  plain(SDL_APP_DIDENTERFOREGROUND);
  window(SDL_WINDOWEVENT_MINIMIZED);
  window(SDL_WINDOWEVENT_RESTORED);
  window(SDL_WINDOWEVENT_RESTORED);
  plain(SDL_QUIT);
  const auto events = backend->pollEvents(area);
  using T = BackendEvent::Type;
  std::vector<T> types;
  for (const auto& e : events) types.push_back(e.type);
  EXPECT_EQ(types, (std::vector<T>{T::suspend, T::resume, T::suspend, T::resume, T::quit}));
}

TEST_F(BackendEvents, WaitReturnsEarlyForInput) {
  plain(SDL_QUIT);
  const Uint64 start = SDL_GetTicks64();
  backend->waitMs(10000);
  EXPECT_LT(SDL_GetTicks64() - start, 5000u);  // a queued event ends the wait at once
  EXPECT_EQ(backend->pollEvents(area).size(), 1u);
}

}  // namespace
}  // namespace tr::platform
