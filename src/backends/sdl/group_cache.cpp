#include "backends/sdl/group_cache.hpp"

#include <algorithm>
#include <utility>

#include "backends/sdl/render_helpers.hpp"
#include "backends/sdl/sdl_texture.hpp"
#include "platform/image_sheet.hpp"

namespace tr::platform::sdl {

GroupCache::Entry& GroupCache::entry(const Group& group, std::uint64_t frame, bool* seen) {
  auto [it, made] = entries_.try_emplace(group.id().key());
  *seen = !made;
  it->second.lastFrame = frame;
  return it->second;
}

void GroupCache::dropTexturesNotIn(std::uint64_t frame) {
  for (auto& [key, entry] : entries_) {
    if (entry.lastFrame < frame) entry.texture.reset();
  }
}

void GroupCache::prune(std::uint64_t frame) {
  std::erase_if(entries_, [frame](const auto& kv) { return kv.second.lastFrame != frame; });
}

std::optional<std::uint64_t> stillGroupSignature(const Group& group, const Affine& m, int w, int h) {
  Hasher hash;
  hash.add(m.a), hash.add(m.d), hash.add(m.tx), hash.add(m.ty);
  hash.add(static_cast<std::uint64_t>(w)), hash.add(static_cast<std::uint64_t>(h));
  const Texture* lastTexture = nullptr;  // runs of images share a sheet: look it up once
  std::uint64_t lastSerial = 0;
  for (const DisplayHandle& child : group.children()) {
    if (!child) return std::nullopt;
    const DisplayKind kind = child->kind();
    if (kind != DisplayKind::image && kind != DisplayKind::rect) return std::nullopt;
    hash.add(child->id().key());
    hash.add(child->x), hash.add(child->y), hash.add(child->rotation), hash.add(child->xScale);
    hash.add(child->yScale), hash.add(child->alpha), hash.add(child->anchorX), hash.add(child->anchorY);
    hash.add(static_cast<std::uint64_t>(child->isVisible));
    if (kind == DisplayKind::image) {
      const auto& image = static_cast<const Image&>(*child);
      const Texture* texture = image.sheet ? image.sheet->texture().get() : nullptr;
      if (texture != lastTexture) {
        lastTexture = texture;
        const auto* sdl = dynamic_cast<const SdlTexture*>(texture);
        lastSerial = sdl ? sdl->serial() : 0;
      }
      hash.add(lastSerial), hash.add(static_cast<std::uint64_t>(image.frame));
      hash.add(static_cast<std::uint64_t>(image.sheet ? image.sheet->factor() : 0));
      hash.add(image.width), hash.add(image.height);
    } else {
      const auto& rect = static_cast<const RectShape&>(*child);
      if (rect.sunbeam) return std::nullopt;
      hash.add(rect.width), hash.add(rect.height), hash.add(rect.cornerRadius), hash.add(rect.fill);
      hash.add(rect.stroke), hash.add(rect.strokeWidth);
    }
  }
  return hash.h;
}

// A sweep down the bands between the rectangles' top and bottom edges (a wall of tiles has a few
// dozen).
bool coverAll(const std::vector<SDL_Rect>& rects, const SDL_Rect& area) {
  if (area.w <= 0 || area.h <= 0) return true;
  std::vector<SDL_Rect> inside;
  std::vector<int> edges{area.y, area.y + area.h};
  for (const SDL_Rect& r : rects) {
    SDL_Rect part;
    if (!SDL_IntersectRect(&r, &area, &part)) continue;
    inside.push_back(part);
    edges.push_back(part.y);
    edges.push_back(part.y + part.h);
  }
  std::sort(edges.begin(), edges.end());
  edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
  std::vector<std::pair<int, int>> spans;
  for (std::size_t i = 0; i + 1 < edges.size(); ++i) {
    spans.clear();
    for (const SDL_Rect& r : inside) {
      if (r.y <= edges[i] && r.y + r.h >= edges[i + 1]) spans.emplace_back(r.x, r.x + r.w);
    }
    std::sort(spans.begin(), spans.end());
    int reach = area.x;
    for (const auto& [from, to] : spans) {
      if (from > reach) return false;
      reach = std::max(reach, to);
    }
    if (reach < area.x + area.w) return false;
  }
  return true;
}

}  // namespace tr::platform::sdl
