// Owns the display renderer's thresholds: every number that decides between two ways of drawing
// the same pixels, with how it was chosen. The measured ones came from bench/ui (ui_bench: the
// game and results screens at phone sizes and 1242 x 2688) and bench/platform
// (platform_frame_bench) on the software renderer; those marked "chosen" were set by reasoning and
// never measured on their own. A change here is measured the same way, side by side with the old
// build.
#pragma once

namespace tr::platform::sdl {

struct RenderTuning {
  // Chosen: a group needs at least this many children for the still-group texture or the
  // hidden-base wall to pay for hashing it and looking at every child. A screen's background has
  // dozens of tiles, a button a handful; no group of the game's screens lies between.
  static constexpr int kMinGroupChildren = 16;

  // A wall of opaque tiles over its rectangle whose tiles are at least this many pixels each is
  // drawn as it is every frame instead of copied from a still-group texture: copying the tiles
  // costs about what copying a screen-sized texture would. Measured with BM_GameScreenFrame:
  // at 112 x 112 pixels a tile the tiles were faster, at 80 x 80 the cached copy (the threshold
  // went 64, then 100 across two measurements).
  static constexpr long long kDirectTilePixels = 100 * 100;

  // Images drawn solid at this many pixels or more are looked up for a copy without alpha (a row
  // copy rather than a blend a pixel); for a sprite of a few pixels the look-up costs more than
  // the blend (the tiny-sprite cases of platform_frame_bench).
  static constexpr long long kMinOpaquePixels = 32 * 32;

  // Chosen: shape textures kept at most, in screens of pixels; the game's screens hold far less, so
  // the bound only stops a shape that changes size from piling textures up.
  static constexpr long long kShapeCacheScreens = 2;

  // Chosen: shapes and sunbeams not drawn for this many frames (a second at 30 a second) let go of
  // their textures: a shape that changes size every frame leaves one behind each frame.
  static constexpr unsigned kIdleFrames = 30;

  // Chosen: an object in a clipped group (a scroll view) is left out only when its box, grown by
  // this many pixels for strokes and rounding, lies wholly outside the clip (without culling, a
  // still results frame paid about 2.4 microseconds for each row scrolled away).
  static constexpr double kCullMarginPixels = 4;
};

}  // namespace tr::platform::sdl
