// SDL events pushed into SDL's queue, as the window system would deliver them.
#pragma once

#include <SDL.h>
#include <gtest/gtest.h>

namespace tr::platform::sdl::testing {

inline void pushEvent(SDL_Event e) { EXPECT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }

inline void pushPlain(Uint32 type) {
  SDL_Event e{};
  e.type = type;
  pushEvent(e);
}

inline void pushMouseButton(Uint32 type, int x, int y) {
  SDL_Event e{};
  e.type = type;
  e.button.button = SDL_BUTTON_LEFT;
  e.button.x = x;
  e.button.y = y;
  pushEvent(e);
}

inline void pushMouseMotion(int x, int y) {
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.x = x;
  e.motion.y = y;
  pushEvent(e);
}

inline void pushFinger(Uint32 type, SDL_FingerID id, float x, float y) {
  SDL_Event e{};
  e.type = type;
  e.tfinger.fingerId = id;
  e.tfinger.x = x;
  e.tfinger.y = y;
  pushEvent(e);
}

inline void pushWindowEvent(SDL_WindowEventID what) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = what;
  pushEvent(e);
}

}  // namespace tr::platform::sdl::testing
