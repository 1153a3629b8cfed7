#include "backends/sdl/sdl_events.hpp"

#include <algorithm>

namespace tr::platform::sdl {

bool EventTranslator::isFullscreenToggle(const SDL_Event& event) {
  if (event.type != SDL_KEYDOWN || event.key.repeat) return false;
  const SDL_Keycode k = event.key.keysym.sym;
  return k == SDLK_F11 || ((k == SDLK_RETURN || k == SDLK_KP_ENTER) && (event.key.keysym.mod & KMOD_ALT));
}

std::optional<BackendEvent> EventTranslator::touch(TouchPhase phase, double px, double py, int id,
                                                   const ContentArea& area) const {
  const Point p = area.toContent(px, py);
  BackendEvent e{BackendEvent::Type::touch, {}};
  e.touch = RawTouch{phase, p.x, p.y, id};
  return e;
}

std::optional<BackendEvent> EventTranslator::lifecycle(bool suspend) {
  if (suspend == suspended_) return std::nullopt;  // minimise and background can both arrive
  suspended_ = suspend;
  return BackendEvent{suspend ? BackendEvent::Type::suspend : BackendEvent::Type::resume, {}};
}

std::optional<BackendEvent> EventTranslator::translate(const SDL_Event& event, const ContentArea& area,
                                                       double pixelsPerWindowUnit) {
  const double k = pixelsPerWindowUnit;
  switch (event.type) {
    case SDL_MOUSEBUTTONDOWN:
      if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT) break;
      mouseDown_ = true;
      return touch(TouchPhase::began, event.button.x * k, event.button.y * k, 0, area);
    case SDL_MOUSEMOTION:
      if (event.motion.which == SDL_TOUCH_MOUSEID || !mouseDown_) break;
      return touch(TouchPhase::moved, event.motion.x * k, event.motion.y * k, 0, area);
    case SDL_MOUSEBUTTONUP:
      if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT || !mouseDown_)
        break;
      mouseDown_ = false;
      return touch(TouchPhase::ended, event.button.x * k, event.button.y * k, 0, area);

    case SDL_FINGERDOWN: {
      // The smallest id no finger holds: 1 for a lone finger, 2 for a second one, and so on.
      int id = 1;
      while (std::any_of(fingers_.begin(), fingers_.end(), [id](const auto& f) { return f.second == id; }))
        ++id;
      fingers_[event.tfinger.fingerId] = id;
      return touch(TouchPhase::began, event.tfinger.x * area.pixelWidth, event.tfinger.y * area.pixelHeight,
                   id, area);
    }
    case SDL_FINGERMOTION: {
      auto it = fingers_.find(event.tfinger.fingerId);
      if (it == fingers_.end()) break;
      return touch(TouchPhase::moved, event.tfinger.x * area.pixelWidth, event.tfinger.y * area.pixelHeight,
                   it->second, area);
    }
    case SDL_FINGERUP: {
      auto it = fingers_.find(event.tfinger.fingerId);
      if (it == fingers_.end()) break;
      const int id = it->second;
      fingers_.erase(it);
      return touch(TouchPhase::ended, event.tfinger.x * area.pixelWidth, event.tfinger.y * area.pixelHeight,
                   id, area);
    }

    case SDL_KEYDOWN: {
      if (event.key.repeat || isFullscreenToggle(event)) break;
      const SDL_Keycode k = event.key.keysym.sym;
      const Uint16 mod = event.key.keysym.mod;
      BackendEvent e{BackendEvent::Type::key, {}, {}};
      if (mod & (KMOD_CTRL | KMOD_ALT | KMOD_GUI)) {
        // Letters with a modifier are commands, never tiles: Ctrl+H the hint, Ctrl+M the sound.
        if ((mod & KMOD_CTRL) && !(mod & (KMOD_ALT | KMOD_GUI)) && (k == SDLK_h || k == SDLK_m))
          e.key = k == SDLK_h ? "Ctrl+H" : "Ctrl+M";
        else
          break;
      } else if (k >= SDLK_a && k <= SDLK_z)
        e.key = std::string(1, static_cast<char>('A' + (k - SDLK_a)));
      else if (k == SDLK_BACKSPACE)
        e.key = "Backspace";
      else if (k == SDLK_RETURN || k == SDLK_KP_ENTER)
        e.key = "Return";
      else if (k == SDLK_SPACE)
        e.key = "Space";
      else if (k == SDLK_ESCAPE)
        e.key = "Escape";
      else
        break;
      return e;
    }
    case SDL_MOUSEWHEEL: {
      if (event.wheel.which == SDL_TOUCH_MOUSEID) break;
      // Up (away from the player) moves the content down: towards the start.
      double notches = event.wheel.preciseY;
      if (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) notches = -notches;
      if (notches == 0) break;
      int mx = 0, my = 0;
      SDL_GetMouseState(&mx, &my);
      auto e = touch(TouchPhase::moved, mx * k, my * k, 0, area);
      e->type = BackendEvent::Type::wheel;
      e->wheelDy = -notches * kWheelStep;
      return e;
    }
    case SDL_QUIT:
      return BackendEvent{BackendEvent::Type::quit, {}};
    case SDL_APP_WILLENTERBACKGROUND:
      return lifecycle(true);
    case SDL_APP_DIDENTERFOREGROUND:
      return lifecycle(false);
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_MINIMIZED) return lifecycle(true);
      if (event.window.event == SDL_WINDOWEVENT_RESTORED) return lifecycle(false);
      break;
    default:
      break;
  }
  return std::nullopt;
}

}  // namespace tr::platform::sdl
