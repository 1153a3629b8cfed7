// Owns the shape textures of the software renderer: a shape drawn once, solid, into a texture at
// the size it appears and copied (its opacity applied in the copy) from then on. Entries are named
// by what the shape looks like, not by the object: no address or id is part of the key, so a
// shape that goes and comes back, or thirty buttons alike, share one texture, and a new object
// can only ever find the pixels it would draw itself.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <optional>
#include <unordered_map>

#include "backends/sdl/affine.hpp"
#include "backends/sdl/owned_texture.hpp"
#include "platform/display.hpp"

namespace tr::platform::sdl {

class ShapeCache {
 public:
  struct Entry {
    OwnedTexture texture;
    int x = 0, y = 0, w = 0, h = 0;  // the texture's box, pixels from the shape's origin
    std::uint64_t lastFrame = 0;
  };

  // The look of a shape drawn with box through m's scale; nothing for kinds not kept (lines).
  static std::optional<std::uint64_t> key(const Shape& shape, const Bounds& box, const Affine& m);
  // The entry of `key`, marked drawn in `frame`; *seenBefore when it was drawn in an earlier frame.
  Entry& entry(std::uint64_t key, std::uint64_t frame, bool* seenBefore);
  // Whether `pixels` more fit within `budget` pixels held; if so they are counted.
  bool reserve(long long pixels, long long budget);
  void release(long long pixels) { pixels_ -= pixels; }  // reserved for a texture not made
  void prune(std::uint64_t frame, unsigned idleFrames);  // entries idle that long go

 private:
  std::unordered_map<std::uint64_t, Entry> entries_;
  long long pixels_ = 0;  // held in their textures
};

}  // namespace tr::platform::sdl
