// Owns the still-group textures: a group of images and plain rectangles on an opaque rectangle
// that looks the same as in the last frame is drawn once into a texture and copied from then on.
// Entries are named by the group's DisplayId, never its address, and hold a signature of
// everything drawn (children by id, sheets by texture serial), so neither a new group at a freed
// address nor a new sheet at a freed one is taken for the old.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

#include "backends/sdl/affine.hpp"
#include "backends/sdl/owned_texture.hpp"
#include "platform/display.hpp"

namespace tr::platform::sdl {

class GroupCache {
 public:
  struct Entry {
    std::uint64_t signature = 0;
    std::uint64_t lastFrame = 0;
    OwnedTexture texture;
    SDL_Rect rect{};          // where it goes on the target, in pixels
    bool baseHidden = false;  // opaque copies hide its first rectangle
    bool direct = false;      // and are large enough to be drawn as they are every frame
  };

  // The entry of `group`, made when new (*seen false), marked drawn in `frame`.
  Entry& entry(const Group& group, std::uint64_t frame, bool* seen);
  // Textures of entries not drawn in `frame` go: a screen-sized texture that a screen change
  // leaves behind goes before the next is made, so two never sit in memory together.
  void dropTexturesNotIn(std::uint64_t frame);
  void prune(std::uint64_t frame);  // entries not drawn in `frame` go
  std::size_t size() const { return entries_.size(); }

 private:
  std::unordered_map<std::uint64_t, Entry> entries_;  // by DisplayId::key
};

// What a still group looks like through m on a w x h target, hashed; nothing when it cannot be
// kept in a texture (a child of another kind, a sunbeam, an empty slot).
std::optional<std::uint64_t> stillGroupSignature(const Group& group, const Affine& m, int w, int h);

// Whether the rectangles together cover all of `area`.
bool coverAll(const std::vector<SDL_Rect>& rects, const SDL_Rect& area);

}  // namespace tr::platform::sdl
