#include "backends/sdl/render_strategy.hpp"

#include <SDL_syswm.h>

#include <string>
#if defined(SDL_VIDEO_DRIVER_X11)
#include <dlfcn.h>
#endif

namespace tr::platform::sdl {

RenderStrategy RenderStrategy::choose(SDL_Renderer* renderer) {
  RenderStrategy s;
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(renderer, &info) != 0) return s;
  const bool targets = (info.flags & SDL_RENDERER_TARGETTEXTURE) != 0;
  s.software = (info.flags & SDL_RENDERER_SOFTWARE) != 0 && targets;
  s.stillGroups = targets;
  return s;
}

bool glIsSoftware(SDL_Renderer* renderer) {
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(renderer, &info) != 0 || !info.name ||
      std::string(info.name).rfind("opengl", 0) != 0)
    return false;
  using GetString = const unsigned char* (*)(unsigned int);
  auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  if (!getString) return false;
  constexpr unsigned int kGlRenderer = 0x1F01;
  const unsigned char* name = getString(kGlRenderer);
  if (!name) return false;
  const std::string gl(reinterpret_cast<const char*>(name));
  for (const char* soft : {"llvmpipe", "softpipe", "swrast", "Software Rasterizer", "SwiftShader"}) {
    if (gl.find(soft) != std::string::npos) return true;
  }
  return false;
}

bool glCanOnlyBeSoftware(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
  // Xlib is already loaded, by SDL itself: looked up there, it adds nothing to what the game links.
  void* xlib = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
  if (!xlib) return false;
  using QueryExtension = int (*)(Display*, const char*, int*, int*, int*);
  auto query = reinterpret_cast<QueryExtension>(dlsym(xlib, "XQueryExtension"));
  bool direct = true;
  if (query) {
    int opcode = 0, event = 0, error = 0;
    direct = query(info.info.x11.display, "DRI3", &opcode, &event, &error) ||
             query(info.info.x11.display, "DRI2", &opcode, &event, &error);
  }
  dlclose(xlib);
  return !direct;
#else
  (void)window;
  return false;
#endif
}

}  // namespace tr::platform::sdl
