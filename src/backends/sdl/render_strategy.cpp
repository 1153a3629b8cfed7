#include "backends/sdl/render_strategy.hpp"

#include <string>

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

}  // namespace tr::platform::sdl
