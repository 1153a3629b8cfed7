/*
 * Hashes a shape's look into a key, finds or makes the entry under it, and counts the pixels held
 * against a budget. Pixels are added in reserve alone and taken off by release and prune, so an
 * entry's w and h must match what was reserved for its texture.
 */
#include "backends/sdl/shape_cache.hpp"

#include "backends/sdl/render_helpers.hpp"

namespace tr::platform::sdl {

std::optional<std::uint64_t> ShapeCache::key(const Shape& shape, const Bounds& box, const Affine& m) {
  Hasher hash;
  const DisplayKind kind = shape.kind();
  // The kind goes in first to tell apart shapes whose numbers agree. Of m only a and d are hashed,
  // so moving a shape keeps its key.
  hash.add(static_cast<std::uint64_t>(kind));
  // The box itself, not only its size: its place on the origin (the anchor) is where the copy goes.
  hash.add(m.a), hash.add(m.d), hash.add(box.xMin), hash.add(box.yMin), hash.add(box.xMax),
      hash.add(box.yMax);
  hash.add(shape.fill), hash.add(shape.stroke), hash.add(shape.strokeWidth);
  if (kind == DisplayKind::rect) {
    hash.add(static_cast<const RectShape&>(shape).cornerRadius);
  } else if (kind == DisplayKind::circle) {
    hash.add(static_cast<const CircleShape&>(shape).radius);
  } else if (kind == DisplayKind::polygon) {
    for (const Point& p : static_cast<const PolygonShape&>(shape).vertices) hash.add(p.x), hash.add(p.y);
  } else {
    return std::nullopt;  // lines are thin: cheap to fill
  }
  return hash.h;
}

ShapeCache::Entry& ShapeCache::entry(std::uint64_t key, std::uint64_t frame, bool* seenBefore) {
  auto [it, made] = entries_.try_emplace(key);
  *seenBefore = !made && it->second.lastFrame < frame;
  // Set after the test above has read the old value: an entry made in frame 7 is first reported as
  // seen in frame 8.
  it->second.lastFrame = frame;
  return it->second;
}

bool ShapeCache::reserve(long long pixels, long long budget) {
  if (pixels_ + pixels > budget) return false;
  pixels_ += pixels;
  return true;
}

void ShapeCache::prune(std::uint64_t frame, unsigned idleFrames) {
  for (auto it = entries_.begin(); it != entries_.end();) {
    if (frame - it->second.lastFrame < idleFrames) {
      ++it;
      continue;
    }
    // An entry without a texture has no pixels to give back.
    if (it->second.texture) pixels_ -= static_cast<long long>(it->second.w) * it->second.h;
    it = entries_.erase(it);
  }
}

}  // namespace tr::platform::sdl
