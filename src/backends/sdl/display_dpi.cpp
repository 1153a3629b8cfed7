#include "backends/sdl/display_dpi.hpp"

#include <SDL.h>
#include <dlfcn.h>

#include <cstdlib>
#include <string>

namespace tr::platform::sdl {
namespace {

// The few Xlib calls used, by their C signatures (Display* and friends as void*).
struct Xlib {
  void* (*openDisplay)(const char*);
  int (*closeDisplay)(void*);
  char* (*getDefault)(void*, const char*, const char*);
  int (*defaultScreen)(void*);
  int (*displayWidth)(void*, int);
  int (*displayWidthMM)(void*, int);
};

std::optional<double> x11Dpi() {
  void* lib = dlopen("libX11.so.6", RTLD_LAZY | RTLD_LOCAL);
  if (!lib) return std::nullopt;
  Xlib x{reinterpret_cast<void* (*)(const char*)>(dlsym(lib, "XOpenDisplay")),
         reinterpret_cast<int (*)(void*)>(dlsym(lib, "XCloseDisplay")),
         reinterpret_cast<char* (*)(void*, const char*, const char*)>(dlsym(lib, "XGetDefault")),
         reinterpret_cast<int (*)(void*)>(dlsym(lib, "XDefaultScreen")),
         reinterpret_cast<int (*)(void*, int)>(dlsym(lib, "XDisplayWidth")),
         reinterpret_cast<int (*)(void*, int)>(dlsym(lib, "XDisplayWidthMM"))};
  std::optional<double> dpi;
  if (x.openDisplay && x.closeDisplay && x.getDefault && x.defaultScreen && x.displayWidth &&
      x.displayWidthMM) {
    if (void* display = x.openDisplay(nullptr)) {
      // The desktop's own setting first, as its other programs follow it.
      if (const char* xft = x.getDefault(display, "Xft", "dpi")) {
        const double v = std::atof(xft);
        if (v > 0) dpi = v;
      }
      const int screen = x.defaultScreen(display);
      const int mm = x.displayWidthMM(display, screen), px = x.displayWidth(display, screen);
      if (!dpi && mm > 0 && px > 0) dpi = px * 25.4 / mm;
      x.closeDisplay(display);
    }
  }
  dlclose(lib);
  return dpi;
}

}  // namespace

std::optional<double> displayDpi() {
  float diagonal = 0, horizontal = 0, vertical = 0;
  if (SDL_GetDisplayDPI(0, &diagonal, &horizontal, &vertical) == 0 && horizontal > 0) return horizontal;
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver && std::string(driver) == "x11") return x11Dpi();
  return std::nullopt;
}

}  // namespace tr::platform::sdl
