// Owns the choice of how the display renderer draws on the renderer it is given, made once when
// it is made: which of the software renderer's own paths it takes, and whether still groups are
// kept in textures. Also tells a GL renderer drawn by the CPU from one drawn by a GPU.
#pragma once

#include <SDL.h>

namespace tr::platform::sdl {

struct RenderStrategy {
  // The software renderer (with render targets), where every pixel costs: upright images copied
  // 1:1 from frames resized once to their drawn size, rotated ones as rotated copies, plain
  // rectangles snapped to whole pixels, shapes drawn once into textures, sunbeams worked out per
  // pixel, the clear only where the background does not reach, and walls of opaque tiles drawn
  // without the rectangle under them.
  bool software = false;
  // A still group on an opaque rectangle (a screen's background) is drawn once into a texture and
  // copied from then on. Every renderer that can draw into a texture: a GL renderer pays for each
  // tile's triangles too, and over a CPU-drawn GL (llvmpipe) for each of their pixels.
  bool stillGroups = false;

  static RenderStrategy choose(SDL_Renderer* renderer);
};

// Whether an accelerated renderer's GL is a software rasteriser: Mesa's llvmpipe, softpipe or
// swrast, or SwiftShader. Reads GL_RENDERER from the renderer's current GL context.
bool glIsSoftware(SDL_Renderer* renderer);

// Whether the window's display can give no GL but one drawn by the CPU, known without making a
// GL context: an X server with neither DRI3 nor DRI2 (Xvfb, most VNC servers, X over SSH).
// False where it cannot tell, as on Wayland or in a browser.
bool glCanOnlyBeSoftware(SDL_Window* window);

}  // namespace tr::platform::sdl
