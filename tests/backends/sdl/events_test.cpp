// SDL events pushed into the queue come out of pollEvents as the platform's events, touches in
// content units.
#include <SDL.h>
#include <gtest/gtest.h>

#include <tuple>

#include "backends/sdl/sdl_events.hpp"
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

namespace tr::platform {
namespace {

SDL_Event keyDown(SDL_Keycode k, Uint16 mod = KMOD_NONE) {
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.keysym.sym = k;
  e.key.keysym.mod = mod;
  return e;
}

TEST(SdlKeys, LettersTypeTilesAndModifiedKeysAreCommands) {
  const struct {
    SDL_Keycode key;
    Uint16 mod;
    const char* name;  // nullptr: no key for the game
    bool fullscreen;
  } cases[] = {
      {SDLK_h, KMOD_NONE, "H", false},
      {SDLK_m, KMOD_LSHIFT, "M", false},
      {SDLK_h, KMOD_LCTRL, "Ctrl+H", false},
      {SDLK_m, KMOD_RCTRL, "Ctrl+M", false},
      {SDLK_x, KMOD_LCTRL, nullptr, false},
      {SDLK_h, KMOD_LALT, nullptr, false},
      {SDLK_h, KMOD_LCTRL | KMOD_LALT, nullptr, false},
      {SDLK_ESCAPE, KMOD_NONE, "Escape", false},
      {SDLK_RETURN, KMOD_NONE, "Return", false},
      {SDLK_RETURN, KMOD_LALT, nullptr, true},
      {SDLK_KP_ENTER, KMOD_RALT, nullptr, true},
      {SDLK_F11, KMOD_NONE, nullptr, true},
      {SDLK_F10, KMOD_NONE, nullptr, false},
  };
  const ContentArea area = letterbox(320, 480, 320, 480);
  for (const auto& c : cases) {
    SCOPED_TRACE(SDL_GetKeyName(c.key) + std::string(c.mod ? " with a modifier" : ""));
    sdl::EventTranslator t;
    const SDL_Event e = keyDown(c.key, c.mod);
    EXPECT_EQ(sdl::EventTranslator::isFullscreenToggle(e), c.fullscreen);
    const auto got = t.translate(e, area);
    ASSERT_EQ(got.has_value(), c.name != nullptr);
    if (got) {
      EXPECT_EQ(got->type, BackendEvent::Type::key);
      EXPECT_EQ(got->key, c.name);
    }
  }
  SDL_Event repeat = keyDown(SDLK_F11);
  repeat.key.repeat = 1;  // holding F11 does not flicker in and out of fullscreen
  EXPECT_FALSE(sdl::EventTranslator::isFullscreenToggle(repeat));
}

TEST(SdlKeys, TheWheelScrollsInContentUnitsEitherWay) {
  const ContentArea area = letterbox(320, 480, 640, 960);
  for (const auto& [y, flipped, dy] : {std::tuple{1.0f, false, -40.0}, std::tuple{-2.0f, false, 80.0},
                                       std::tuple{1.0f, true, 40.0}, std::tuple{0.5f, false, -20.0}}) {
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.preciseY = y;
    e.wheel.y = static_cast<Sint32>(y);
    e.wheel.direction = flipped ? SDL_MOUSEWHEEL_FLIPPED : SDL_MOUSEWHEEL_NORMAL;
    sdl::EventTranslator t;
    const auto got = t.translate(e, area);
    ASSERT_TRUE(got);
    EXPECT_EQ(got->type, BackendEvent::Type::wheel);
    EXPECT_DOUBLE_EQ(got->wheelDy, dy) << y << (flipped ? " flipped" : "");
  }
  SDL_Event still{};
  still.type = SDL_MOUSEWHEEL;  // a sideways swipe: nothing to scroll
  sdl::EventTranslator t;
  EXPECT_FALSE(t.translate(still, area));
}

}  // namespace
}  // namespace tr::platform
