// SDL's input and lifecycle events as the platform's backend events: the mouse is touch 0 (while a
// button is held), fingers get their own ids, positions arrive in content units; the wheel scrolls
// in content units; quitting, going to the background and minimising become quit, suspend and
// resume; a window to paint again is an expose.
#pragma once

#include <SDL.h>

#include <map>
#include <optional>

#include "platform/backend.hpp"

namespace tr::platform::sdl {

class EventTranslator {
 public:
  static constexpr double kWheelStep = 40;  // content units a wheel notch scrolls
  // F11 or Alt+Enter: the window's own business, never a key for the game.
  static bool isFullscreenToggle(const SDL_Event& event);
  // `pixelsPerWindowUnit`: renderer pixels per window coordinate (above 1 on high-density screens).
  std::optional<BackendEvent> translate(const SDL_Event& event, const ContentArea& area,
                                        double pixelsPerWindowUnit = 1);

 private:
  std::optional<BackendEvent> touch(TouchPhase phase, double px, double py, int id,
                                    const ContentArea& area) const;
  std::optional<BackendEvent> lifecycle(bool suspend);

  bool mouseDown_ = false;
  bool suspended_ = false;
  std::map<SDL_FingerID, int> fingers_;  // SDL's finger to our touch id (0 is the mouse)
};

}  // namespace tr::platform::sdl
