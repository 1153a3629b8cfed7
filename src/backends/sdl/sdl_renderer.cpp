#include "backends/sdl/sdl_renderer.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "backends/sdl/sdl_texture.hpp"
#include "backends/sdl/shape_mesh.hpp"
#include "platform/image_sheet.hpp"

namespace tr::platform::sdl {
namespace {

// Half up to the nearest whole pixel, without a library call (thousands of these a frame).
inline int roundPixel(double v) {
  const double t = v + 0.5;
  const int i = static_cast<int>(t);
  return i - (t < i ? 1 : 0);
}

// The whole-pixel box of an axis-aligned box through m (corners rounded, so neighbours meet).
inline SDL_Rect pixelBox(const Affine& m, const Bounds& b) {
  const Point p0 = m.apply({b.xMin, b.yMin}), p1 = m.apply({b.xMax, b.yMax});
  const int x0 = roundPixel(std::min(p0.x, p1.x)), x1 = roundPixel(std::max(p0.x, p1.x));
  const int y0 = roundPixel(std::min(p0.y, p1.y)), y1 = roundPixel(std::max(p0.y, p1.y));
  return {x0, y0, x1 - x0, y1 - y0};
}

// Where an upright image goes, in whole pixels: its corner rounded, its size the exact size
// rounded up. One size for every place the image is drawn at means one resized frame for it, and
// rounding up means a wall of such images has no gaps between them.
inline SDL_Rect imagePixelBox(const Affine& m, const Bounds& b) {
  const Point p0 = m.apply({b.xMin, b.yMin}), p1 = m.apply({b.xMax, b.yMax});
  constexpr double kSlack = 1e-6;  // 111.0000001 pixels is 111
  return {roundPixel(std::min(p0.x, p1.x)), roundPixel(std::min(p0.y, p1.y)),
          static_cast<int>(std::ceil(std::abs(p1.x - p0.x) - kSlack)),
          static_cast<int>(std::ceil(std::abs(p1.y - p0.y) - kSlack))};
}

// A rectangle drawn as a plain opaque fill: square corners, no rays, no visible stroke, solid.
bool isOpaqueFill(const RectShape& rect, double alpha) {
  return rect.cornerRadius <= 0 && !rect.sunbeam && rect.fill.a * alpha >= 1 &&
         !(rect.strokeWidth > 0 && rect.stroke.a * alpha > 0);
}

// Everything the renderer reads of a display object, hashed: a group whose hash stays the same
// draws the same pixels.
struct Hasher {
  std::uint64_t h = 1469598103934665603ULL;
  void add(std::uint64_t v) { h ^= v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2); }
  void add(double v) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, &v, sizeof bits);
    add(bits);
  }
  void add(const void* p) { add(static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(p))); }
  void add(const Color& c) { add(c.r), add(c.g), add(c.b), add(c.a); }
};

// Half up, as lround does for these non-negative values, without the library call.
Uint8 channel(double v) { return static_cast<Uint8>(std::clamp(v, 0.0, 1.0) * 255 + 0.5); }

Bounds boxOf(const std::vector<Point>& pts) {
  Bounds b = Bounds::none();
  for (const Point& p : pts) b = b.united({p.x, p.y, p.x, p.y});
  return b;
}

// Points moved so that their bounding box is `box` (the object's own box as the tree reports it).
std::vector<Point> placedIn(const std::vector<Point>& pts, const Bounds& box) {
  const Bounds own = boxOf(pts);
  std::vector<Point> out;
  out.reserve(pts.size());
  for (const Point& p : pts) out.push_back({p.x - own.xMin + box.xMin, p.y - own.yMin + box.yMin});
  return out;
}

// Whether the rectangles together cover all of `area`: a sweep down the bands between their top
// and bottom edges (a wall of tiles has a few dozen).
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

}  // namespace

SDL_Color toSdlColour(const Color& c, double alpha) {
  return {channel(c.r), channel(c.g), channel(c.b), channel(c.a * alpha)};
}

DisplayRenderer::DisplayRenderer(SDL_Renderer* renderer) : renderer_(renderer) {
  SDL_RendererInfo info;
  software_ = SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0 &&
              (info.flags & SDL_RENDERER_TARGETTEXTURE) != 0;
}

DisplayRenderer::~DisplayRenderer() {
  for (auto& [key, cache] : shapeCaches_) {
    if (cache.texture) SDL_DestroyTexture(cache.texture);
  }
  for (auto& [group, cache] : groupCaches_) {
    if (cache.texture) SDL_DestroyTexture(cache.texture);
  }
  for (auto& [shape, cache] : sunbeams_) {
    if (cache.texture) SDL_DestroyTexture(cache.texture);
  }
}

void DisplayRenderer::draw(const Group& stage, const ContentArea& area) {
  batches_ = 0;
  groupsFromCache_ = 0;
  lastTexture_ = nullptr;  // a sheet let go since the last frame may share an address with a new one
  modTexture_ = nullptr;
  ++frameNumber_;
  clip_.reset();
  batchTexture_ = nullptr;
  SDL_RenderSetClipRect(renderer_, nullptr);
  if (SDL_GetRendererOutputSize(renderer_, &outputWidth_, &outputHeight_) != 0)
    outputWidth_ = outputHeight_ = 0;
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
  const Affine toPixels{area.scale, 0, 0, area.scale, area.offsetX, area.offsetY};
  clearUncovered(stage, toPixels);
  drawObject(stage, toPixels, 1.0);
  flush();
  if (clip_) SDL_RenderSetClipRect(renderer_, nullptr);
  clip_.reset();
  pruneGroupCaches();
}

namespace {

// The first object a walk of the tree draws, with its transform and opacity. `known` is false when
// a clip makes it hard to say what is drawn first.
struct FirstDrawn {
  const DisplayObject* object = nullptr;
  Affine m;
  double alpha = 1;
  bool known = true;
};

// True once decided: an object found, or a clip met.
bool findFirstDrawn(const Group& group, const Affine& m, double alpha, FirstDrawn& out) {
  for (const DisplayHandle& child : group.children()) {
    if (!child || !child->isVisible || alpha * child->alpha <= 0) continue;
    const double a = alpha * child->alpha;
    const Affine cm = m.then(localTransform(*child));
    const DisplayKind kind = child->kind();
    if (kind == DisplayKind::group || kind == DisplayKind::scrollView) {
      if (static_cast<const Group&>(*child).clip) {
        out.known = false;
        return true;
      }
      if (findFirstDrawn(static_cast<const Group&>(*child), cm, a, out)) return true;
      continue;
    }
    out = {child.get(), cm, a, true};
    return true;
  }
  return false;
}

}  // namespace

// The clear colour goes only where the first object drawn will not paint over it anyway: on a
// large screen a full clear costs as much as the opaque background that follows it.
void DisplayRenderer::clearUncovered(const Group& stage, const Affine& toPixels) {
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  FirstDrawn first;
  if (!software_ || outputWidth_ <= 0 || !findFirstDrawn(stage, toPixels, 1.0, first) || !first.known ||
      first.object->kind() != DisplayKind::rect || !first.m.axisAligned() || first.m.b != 0 ||
      !isOpaqueFill(static_cast<const RectShape&>(*first.object), first.alpha)) {
    SDL_RenderClear(renderer_);
    return;
  }
  const SDL_Rect screen{0, 0, outputWidth_, outputHeight_},
      box = pixelBox(first.m, first.object->localBounds());
  SDL_Rect covered;
  if (!SDL_IntersectRect(&screen, &box, &covered)) {
    SDL_RenderClear(renderer_);
    return;
  }
  const SDL_Rect strips[4] = {
      {0, 0, outputWidth_, covered.y},
      {0, covered.y + covered.h, outputWidth_, outputHeight_ - covered.y - covered.h},
      {0, covered.y, covered.x, covered.h},
      {covered.x + covered.w, covered.y, outputWidth_ - covered.x - covered.w, covered.h}};
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
  for (const SDL_Rect& r : strips) {
    if (r.w > 0 && r.h > 0) SDL_RenderFillRect(renderer_, &r);
  }
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
}

// A group of images and plain rectangles on an opaque rectangle, unchanged since the last frame:
// drawn once into a texture, then copied.
bool DisplayRenderer::drawCachedGroup(const Group& group, const Affine& m, double alpha, bool* baseIsHidden) {
  constexpr std::size_t kMinChildren = 16;
  *baseIsHidden = false;
  if (!software_ || group.clip || clip_ || alpha < 1 || group.numChildren() < kMinChildren || m.b != 0 ||
      m.c != 0 || m.a <= 0 || m.d <= 0)
    return false;
  const auto& children = group.children();
  if (!children.front() || children.front()->kind() != DisplayKind::rect) return false;
  Hasher hash;
  hash.add(m.a), hash.add(m.d), hash.add(m.tx), hash.add(m.ty);
  hash.add(static_cast<std::uint64_t>(outputWidth_)), hash.add(static_cast<std::uint64_t>(outputHeight_));
  for (const DisplayHandle& child : children) {
    if (!child) return false;
    const DisplayKind kind = child->kind();
    if (kind != DisplayKind::image && kind != DisplayKind::rect) return false;
    hash.add(child.get());
    hash.add(child->x), hash.add(child->y), hash.add(child->rotation), hash.add(child->xScale);
    hash.add(child->yScale), hash.add(child->alpha), hash.add(child->anchorX), hash.add(child->anchorY);
    hash.add(static_cast<std::uint64_t>(child->isVisible));
    if (kind == DisplayKind::image) {
      const auto& image = static_cast<const Image&>(*child);
      hash.add(image.sheet.get()), hash.add(static_cast<std::uint64_t>(image.frame));
      hash.add(image.width), hash.add(image.height);
    } else {
      const auto& rect = static_cast<const RectShape&>(*child);
      if (rect.sunbeam) return false;
      hash.add(rect.width), hash.add(rect.height), hash.add(rect.cornerRadius), hash.add(rect.fill);
      hash.add(rect.stroke), hash.add(rect.strokeWidth);
    }
  }
  const bool seen = groupCaches_.count(&group) > 0;
  GroupCache& cache = groupCaches_[&group];
  cache.lastFrame = frameNumber_;
  // A wall of opaque copies over the rectangle needs no rectangle drawn. Where its tiles are large
  // (a big screen) it is not cached either: the copies cost about what copying a screen-sized
  // texture of them would (measured: at 112 pixels a tile a little less, at 80 more), and making
  // that texture on a screen's first frame would cost as much again, and hold a screen of memory.
  // Worked out again only when the group changes: it takes a look at every tile.
  constexpr long long kDirectTilePixels = 100 * 100;
  if (!seen || cache.signature != hash.h) {
    long long pixelsPerCopy = 0;
    cache.baseHidden =
        baseHidden(group, m, alpha, SDL_Rect{0, 0, outputWidth_, outputHeight_}, &pixelsPerCopy);
    cache.direct = cache.baseHidden && pixelsPerCopy >= kDirectTilePixels;
  }
  *baseIsHidden = cache.baseHidden;
  if (seen && cache.signature != hash.h) {
    // Changing (moving, say): draw it directly until it holds still for a frame.
    cache.signature = hash.h;
    if (cache.texture) SDL_DestroyTexture(cache.texture);
    cache.texture = nullptr;
    return false;
  }
  // A group seen for the first time is taken as still: a new screen's background is drawn into
  // its texture on its first frame rather than drawn twice.
  cache.signature = hash.h;
  if (cache.direct) return false;
  if (!cache.texture && !makeGroupCache(group, m, cache)) return false;
  flush();
  SDL_RenderCopy(renderer_, cache.texture, nullptr, &cache.rect);
  ++groupsFromCache_;
  return true;
}

bool DisplayRenderer::makeGroupCache(const Group& group, const Affine& m, GroupCache& cache) {
  const auto& base = static_cast<const RectShape&>(*group.children().front());
  const Affine bm = m.then(localTransform(base));
  if (!base.isVisible || base.alpha < 1 || bm.b != 0 || bm.c != 0 || !isOpaqueFill(base, 1.0)) return false;
  const SDL_Rect screen{0, 0, outputWidth_, outputHeight_}, baseBox = pixelBox(bm, base.localBounds());
  SDL_Rect covered;
  if (!SDL_IntersectRect(&screen, &baseBox, &covered)) return false;
  // Everything of the group that shows must lie on the rectangle, or the copy would cut it off.
  for (const DisplayHandle& child : group.children()) {
    const Affine cm = m.then(localTransform(*child));
    const Bounds b = child->localBounds();
    Bounds onScreen = Bounds::none();
    for (const Point& p : {cm.apply({b.xMin, b.yMin}), cm.apply({b.xMax, b.yMin}), cm.apply({b.xMax, b.yMax}),
                           cm.apply({b.xMin, b.yMax})})
      onScreen = onScreen.united({p.x, p.y, p.x, p.y});
    onScreen = {std::max(onScreen.xMin, 0.0), std::max(onScreen.yMin, 0.0),
                std::min(onScreen.xMax, static_cast<double>(outputWidth_)),
                std::min(onScreen.yMax, static_cast<double>(outputHeight_))};
    if (onScreen.xMin >= onScreen.xMax || onScreen.yMin >= onScreen.yMax) continue;  // off the screen
    if (onScreen.xMin < covered.x || onScreen.yMin < covered.y || onScreen.xMax > covered.x + covered.w ||
        onScreen.yMax > covered.y + covered.h)
      return false;
  }
  // A screen-sized texture each: the one a screen change leaves behind goes before the new one is
  // made, not at the end of the frame, so two never sit in memory together.
  for (auto& [other, old] : groupCaches_) {
    if (old.texture && old.lastFrame < frameNumber_) {
      SDL_DestroyTexture(old.texture);
      old.texture = nullptr;
    }
  }
  SDL_Texture* texture =
      SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_TARGET, covered.w, covered.h);
  if (!texture) return false;
  flush();
  SDL_Texture* previous = SDL_GetRenderTarget(renderer_);
  if (SDL_SetRenderTarget(renderer_, texture) != 0) {
    SDL_DestroyTexture(texture);
    return false;
  }
  // The texture is the rectangle's box on the screen: its fill is a clear.
  const SDL_Color c = toSdlColour(base.fill, 1.0);
  SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, 255);
  SDL_RenderClear(renderer_);
  const Affine shifted = Affine::translate(-covered.x, -covered.y).then(m);
  const auto& children = group.children();
  for (std::size_t i = 1; i < children.size(); ++i) drawObject(*children[i], shifted, 1.0);
  flush();
  SDL_SetRenderTarget(renderer_, previous);
  SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
  cache.texture = texture;
  cache.rect = covered;
  return true;
}

void DisplayRenderer::pruneGroupCaches() {
  // Shapes not drawn for a second go: a shape that changes size every frame leaves one each frame.
  for (auto it = shapeCaches_.begin(); it != shapeCaches_.end();) {
    if (frameNumber_ - it->second.lastFrame < 30) {
      ++it;
      continue;
    }
    if (it->second.texture) {
      SDL_DestroyTexture(it->second.texture);
      shapePixels_ -= static_cast<long long>(it->second.w) * it->second.h;
    }
    it = shapeCaches_.erase(it);
  }
  for (auto it = sunbeams_.begin(); it != sunbeams_.end();) {
    if (frameNumber_ - it->second.lastFrame < 30) {
      ++it;
      continue;
    }
    if (it->second.texture) SDL_DestroyTexture(it->second.texture);
    it = sunbeams_.erase(it);
  }
  for (auto it = groupCaches_.begin(); it != groupCaches_.end();) {
    if (it->second.lastFrame == frameNumber_) {
      ++it;
      continue;
    }
    if (it->second.texture) SDL_DestroyTexture(it->second.texture);
    it = groupCaches_.erase(it);
  }
}

void DisplayRenderer::drawObject(const DisplayObject& obj, const Affine& parent, double alpha) {
  if (!obj.isVisible) return;
  const double a = alpha * obj.alpha;
  if (a <= 0) return;
  const DisplayKind kind = obj.kind();
  if (kind == DisplayKind::group || kind == DisplayKind::scrollView) {
    drawGroup(static_cast<const Group&>(obj), parent.then(localTransform(obj)), a);
    return;
  }
  const Bounds box = obj.localBounds();
  const Affine m = parent.then(localTransform(obj));
  if (kind == DisplayKind::image) {
    drawImage(static_cast<const Image&>(obj), box, m, a);
    return;
  }
  if (kind == DisplayKind::rect && drawOpaqueRect(static_cast<const RectShape&>(obj), box, m, a)) return;
  if (drawShapeFromCache(static_cast<const Shape&>(obj), box, m, a)) return;
  drawShapeDirect(obj, box, m, a);
}

void DisplayRenderer::drawShapeDirect(const DisplayObject& obj, const Bounds& box, const Affine& m,
                                      double a) {
  switch (obj.kind()) {
    case DisplayKind::rect: {
      const auto& rect = static_cast<const RectShape&>(obj);
      const int segs = segmentsForPixelRadius(rect.cornerRadius * m.maxScale());
      const Point centre{(box.xMin + box.xMax) / 2, (box.yMin + box.yMax) / 2};
      drawShape(rect, roundedRectOutline(box, rect.cornerRadius, segs), true, centre, m, a);
      break;
    }
    case DisplayKind::circle: {
      const auto& circle = static_cast<const CircleShape&>(obj);
      const Point centre{(box.xMin + box.xMax) / 2, (box.yMin + box.yMax) / 2};
      const int segs = segmentsForPixelRadius(circle.radius * m.maxScale());
      drawShape(circle, circleOutline(centre, circle.radius, segs), true, centre, m, a);
      break;
    }
    case DisplayKind::polygon: {
      const auto& poly = static_cast<const PolygonShape&>(obj);
      drawShape(poly, placedIn(poly.vertices, box), false, {}, m, a);
      break;
    }
    case DisplayKind::line:
      drawLine(static_cast<const LineShape&>(obj), m, a);
      break;
    default:
      break;
  }
}

// The software renderer fills blended triangles slowly, pixel by pixel: a translucent rounded
// rectangle costs more than a sheet image of its size. Shapes are drawn once into a texture of
// their own at the size they appear (their opacity left out, applied when copied) and copied
// from then on, to whole pixels.
bool DisplayRenderer::drawShapeFromCache(const Shape& shape, const Bounds& box, const Affine& m,
                                         double alpha) {
  if (!software_ || shape.sunbeam || m.b != 0 || m.c != 0 || m.a <= 0 || m.d <= 0 || !outputWidth_)
    return false;
  Hasher hash;
  const DisplayKind kind = shape.kind();
  hash.add(static_cast<std::uint64_t>(kind));
  hash.add(m.a), hash.add(m.d), hash.add(box.width()), hash.add(box.height());
  hash.add(shape.fill), hash.add(shape.stroke), hash.add(shape.strokeWidth);
  if (kind == DisplayKind::rect) {
    hash.add(static_cast<const RectShape&>(shape).cornerRadius);
  } else if (kind == DisplayKind::circle) {
    hash.add(static_cast<const CircleShape&>(shape).radius);
  } else if (kind == DisplayKind::polygon) {
    for (const Point& p : static_cast<const PolygonShape&>(shape).vertices) hash.add(p.x), hash.add(p.y);
  } else {
    return false;  // lines are thin: cheap to fill
  }
  // One opacity for the whole shape, so it can be drawn solid and given its opacity in the copy
  // (SDL's triangles would store their colour premultiplied).
  const bool stroked = shape.strokeWidth > 0 && shape.stroke.a > 0, filled = shape.fill.a > 0;
  if (stroked && filled && shape.stroke.a != shape.fill.a) return false;
  const double opacity = filled ? shape.fill.a : shape.stroke.a;
  if (opacity <= 0) return true;  // nothing to draw
  const bool seen = shapeCaches_.count(hash.h) > 0;
  ShapeCache& cache = shapeCaches_[hash.h];
  const bool seenBefore = seen && cache.lastFrame < frameNumber_;
  cache.lastFrame = frameNumber_;
  // Only a shape seen again in a later frame gets a texture: one that changes every frame (a
  // shrinking cover, say) would make a new texture every frame and draw it once.
  if (!cache.texture && !seenBefore) return false;
  // Drawn at its whole-pixel place plus the fraction it has now, so the copy at the place it was
  // made matches drawing it directly there.
  const int placeX = roundPixel(m.tx), placeY = roundPixel(m.ty);
  const Affine atOrigin{m.a, 0, 0, m.d, m.tx - placeX, m.ty - placeY};
  if (!cache.texture) {
    // The shape's box, its stroke and a pixel to spare, in pixels from its own origin.
    const double margin = shape.strokeWidth + 2 / std::min(m.a, m.d);
    const Point p0 = atOrigin.apply({box.xMin - margin, box.yMin - margin});
    const Point p1 = atOrigin.apply({box.xMax + margin, box.yMax + margin});
    const int x0 = static_cast<int>(std::floor(p0.x)), y0 = static_cast<int>(std::floor(p0.y));
    const int w = static_cast<int>(std::ceil(p1.x)) - x0, h = static_cast<int>(std::ceil(p1.y)) - y0;
    // At most about two screens of shapes are kept.
    const long long pixels = static_cast<long long>(w) * h, budget = 2LL * outputWidth_ * outputHeight_;
    if (w <= 0 || h <= 0 || shapePixels_ + pixels > budget) return false;
    SDL_Texture* texture = SDL_CreateTexture(renderer_, sheetFormat(), SDL_TEXTUREACCESS_TARGET, w, h);
    if (!texture) return false;
    flush();
    SDL_Texture* previous = SDL_GetRenderTarget(renderer_);
    const std::optional<SDL_Rect> clip = clip_;
    if (SDL_SetRenderTarget(renderer_, texture) != 0) {
      SDL_DestroyTexture(texture);
      return false;
    }
    clip_.reset();
    SDL_RenderSetClipRect(renderer_, nullptr);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 0);
    SDL_RenderClear(renderer_);
    drawShapeDirect(shape, box, Affine::translate(-x0, -y0).then(atOrigin), 1.0 / opacity);
    flush();
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    SDL_SetRenderTarget(renderer_, previous);
    clip_ = clip;
    SDL_RenderSetClipRect(renderer_, clip_ ? &*clip_ : nullptr);
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    cache = {texture, x0, y0, w, h, frameNumber_};
    shapePixels_ += pixels;
  }
  flush();
  const SDL_Rect dst{placeX + cache.x, placeY + cache.y, cache.w, cache.h};
  setAlphaMod(cache.texture, channel(alpha * opacity));
  SDL_RenderCopy(renderer_, cache.texture, nullptr, &dst);
  return true;
}

// An opaque, square-cornered, unrotated rectangle (the backgrounds behind whole screens) is a plain
// fill: blending a full-screen rectangle costs the software renderer over ten times as much.
bool DisplayRenderer::drawOpaqueRect(const RectShape& rect, const Bounds& box, const Affine& m,
                                     double alpha) {
  if (!isOpaqueFill(rect, alpha) || m.b != 0 || m.c != 0) return false;
  flush();
  const SDL_Color c = toSdlColour(rect.fill, 1.0);
  SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, 255);
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
  if (software_) {
    // Whole pixels, the same box the clear leaves out.
    const SDL_Rect r = pixelBox(m, box);
    if (r.w > 0 && r.h > 0) SDL_RenderFillRect(renderer_, &r);
  } else {
    const Point p0 = m.apply({box.xMin, box.yMin}), p1 = m.apply({box.xMax, box.yMax});
    const SDL_FRect r{static_cast<float>(std::min(p0.x, p1.x)), static_cast<float>(std::min(p0.y, p1.y)),
                      static_cast<float>(std::abs(p1.x - p0.x)), static_cast<float>(std::abs(p1.y - p0.y))};
    SDL_RenderFillRectF(renderer_, &r);
  }
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
  return true;
}

void DisplayRenderer::drawGroup(const Group& group, const Affine& m, double alpha) {
  bool wall = false;  // drawn without its first rectangle, which its opaque copies hide
  if (drawCachedGroup(group, m, alpha, &wall)) return;
  const std::optional<SDL_Rect> outer = clip_;
  if (group.clip) {
    // Axis-aligned is enough here: a rotated clip clips to its bounding box.
    const Bounds& c = *group.clip;
    const Point corners[4] = {m.apply({c.xMin, c.yMin}), m.apply({c.xMax, c.yMin}), m.apply({c.xMax, c.yMax}),
                              m.apply({c.xMin, c.yMax})};
    double x0 = corners[0].x, x1 = x0, y0 = corners[0].y, y1 = y0;
    for (const Point& p : corners) {
      x0 = std::min(x0, p.x), x1 = std::max(x1, p.x), y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
    }
    SDL_Rect r{static_cast<int>(std::lround(x0)), static_cast<int>(std::lround(y0)), 0, 0};
    r.w = static_cast<int>(std::lround(x1)) - r.x;
    r.h = static_cast<int>(std::lround(y1)) - r.y;
    if (outer) {
      SDL_Rect both;
      if (!SDL_IntersectRect(&r, &*outer, &both)) return;
      r = both;
    }
    if (r.w <= 0 || r.h <= 0) return;
    useClip(r);
  }
  const auto& children = group.children();
  for (std::size_t i = wall ? 1 : 0; i < children.size(); ++i) {
    if (children[i]) drawObject(*children[i], m, alpha);
  }
  if (group.clip) useClip(outer);
}

// A group whose first child is an opaque rectangle with a wall of opaque copies over it (the
// letter-tile backgrounds) need not fill the rectangle: on a large screen that fill costs as much
// as the copies. Whatever the copies cover is painted over by the first of them to reach it, so
// it does not matter what was there before, nor what else of the group comes between.
bool DisplayRenderer::baseHidden(const Group& group, const Affine& m, double alpha, const SDL_Rect& target,
                                 long long* pixelsPerCopy) {
  constexpr std::size_t kMinChildren = 16;
  const auto& children = group.children();
  if (!software_ || children.size() < kMinChildren || !children.front() ||
      children.front()->kind() != DisplayKind::rect)
    return false;
  const auto& base = static_cast<const RectShape&>(*children.front());
  const Affine bm = m.then(localTransform(base));
  if (!base.isVisible || bm.b != 0 || bm.c != 0 || !isOpaqueFill(base, alpha * base.alpha)) return false;
  const SDL_Rect box = pixelBox(bm, base.localBounds());
  SDL_Rect area;
  if (!SDL_IntersectRect(&box, &target, &area)) return false;
  std::vector<SDL_Rect>& copies = coverRects_;
  copies.clear();
  for (std::size_t i = 1; i < children.size(); ++i) {
    const DisplayObject* child = children[i].get();
    if (!child || !child->isVisible || child->kind() != DisplayKind::image ||
        channel(alpha * child->alpha) != 255)
      continue;
    ImagePlace place;
    UprightCopy copy;
    if (placeImage(static_cast<const Image&>(*child), child->localBounds(), place) &&
        uprightCopy(place, m.then(localTransform(*child)), 255, copy) && copy.from && copy.opaque)
      copies.push_back(copy.dst);
  }
  if (!coverAll(copies, area)) return false;
  long long pixels = 0;
  for (const SDL_Rect& r : copies) pixels += static_cast<long long>(r.w) * r.h;
  *pixelsPerCopy = copies.empty() ? 0 : pixels / static_cast<long long>(copies.size());
  return true;
}

bool DisplayRenderer::placeImage(const Image& image, const Bounds& box, ImagePlace& out) {
  if (!image.sheet) return false;
  const SheetFrame* f = image.sheet->frame(image.frame);
  if (!f) return false;
  // Runs of images share a sheet: look its SDL side up once.
  const Texture* owner = image.sheet->texture().get();
  if (owner != lastTexture_) {
    lastTexture_ = owner;
    lastSdlTexture_ = dynamic_cast<const SdlTexture*>(owner);
  }
  out.tex = const_cast<SdlTexture*>(lastSdlTexture_);
  out.sheet = out.tex ? out.tex->get() : nullptr;
  if (!out.sheet) return false;
  out.frame = f;
  out.factor = image.sheet->factor();
  out.box = box;
  if (f->sourceWidth && f->sourceHeight && *f->sourceWidth > 0 && *f->sourceHeight > 0) {
    // A trimmed frame covers only its part of the untrimmed image's box.
    const double sx = box.width() / *f->sourceWidth, sy = box.height() / *f->sourceHeight;
    out.box.xMin = box.xMin + f->sourceX.value_or(0) * sx;
    out.box.yMin = box.yMin + f->sourceY.value_or(0) * sy;
    out.box.xMax = out.box.xMin + f->width * sx;
    out.box.yMax = out.box.yMin + f->height * sy;
  }
  out.src = {roundPixel(f->x * out.factor), roundPixel(f->y * out.factor), roundPixel(f->width * out.factor),
             roundPixel(f->height * out.factor)};
  return true;
}

bool DisplayRenderer::uprightCopy(const ImagePlace& place, const Affine& m, Uint8 opacity, UprightCopy& out) {
  if (!software_ || m.b != 0 || m.c != 0 || m.a <= 0 || m.d <= 0) return false;
  out.dst = imagePixelBox(m, place.box);
  out.from = nullptr;
  out.opaque = false;
  if (out.dst.w <= 0 || out.dst.h <= 0) return true;  // nothing to draw
  const SDL_Rect& src = place.src;
  const bool resized = out.dst.w != src.w || out.dst.h != src.h;
  // A frame with no transparent pixel, drawn solid, is copied without blending: a wall of letter
  // tiles costs a memory copy a row instead of a blend a pixel. Not worth a look-up for a small
  // image drawn at its own size (a sprite of a few pixels).
  constexpr long long kMinOpaquePixels = 32 * 32;
  const bool opaqueWanted =
      opacity == 255 && static_cast<long long>(out.dst.w) * out.dst.h >= kMinOpaquePixels;
  out.from = place.sheet;
  out.part = src;
  if (resized || opaqueWanted) {
    modTexture_ = nullptr;  // a texture it lets go may come back at the same address
    if (SDL_Texture* sized = place.tex->frameFor(src, out.dst.w, out.dst.h, opaqueWanted, &out.opaque)) {
      out.from = sized;
      out.part = {0, 0, out.dst.w, out.dst.h};
    } else if (resized) {
      out.from = nullptr;
      return false;
    }
  }
  return true;
}

void DisplayRenderer::drawImage(const Image& image, const Bounds& box, const Affine& m, double alpha) {
  ImagePlace place;
  if (!placeImage(image, box, place)) return;
  const Uint8 opacity = channel(alpha);
  UprightCopy copy;
  if (uprightCopy(place, m, opacity, copy)) {
    if (!copy.from) return;
    if (!indices_.empty()) flush();
    setAlphaMod(copy.from, opacity);  // a run of images from one sheet sets it once
    const SDL_FRect to{static_cast<float>(copy.dst.x), static_cast<float>(copy.dst.y),
                       static_cast<float>(copy.dst.w), static_cast<float>(copy.dst.h)};
    SDL_RenderCopyF(renderer_, copy.from, &copy.part, &to);
    return;
  }
  SdlTexture* tex = place.tex;
  SDL_Texture* sheetTexture = place.sheet;
  const SheetFrame* f = place.frame;
  const double factor = place.factor;
  const double x0 = place.box.xMin, y0 = place.box.yMin, x1 = place.box.xMax, y1 = place.box.yMax;
  const SDL_Rect& src = place.src;
  const bool rotated = m.b != 0 || m.c != 0;
  if (rotated && software_ &&
      std::abs(m.a * m.c + m.b * m.d) < 1e-9 * (m.a * m.a + m.b * m.b + m.c * m.c + m.d * m.d)) {
    // Rotated and scaled, not skewed: SDL's software blitter rotates a copy much faster than it
    // fills textured triangles.
    flush();
    const Point centre = m.apply({(x0 + x1) / 2, (y0 + y1) / 2});
    double w = (x1 - x0) * std::hypot(m.a, m.b), h = (y1 - y0) * std::hypot(m.c, m.d);
    // Resized once to its drawn size, so the rotation is the only work left per frame.
    SDL_Texture* from = sheetTexture;
    SDL_Rect part = src;
    const int iw = static_cast<int>(std::ceil(w - 1e-6)), ih = static_cast<int>(std::ceil(h - 1e-6));
    modTexture_ = nullptr;
    if (SDL_Texture* sized = iw > 0 && ih > 0 ? tex->scaledFrame(src, iw, ih) : nullptr) {
      from = sized;
      part = {0, 0, iw, ih};
      w = iw, h = ih;
    }
    const SDL_FRect dst{static_cast<float>(centre.x - w / 2), static_cast<float>(centre.y - h / 2),
                        static_cast<float>(w), static_cast<float>(h)};
    const double degrees = std::atan2(m.b, m.a) * 180 / M_PI;
    const SDL_RendererFlip flip = m.a * m.d - m.b * m.c < 0 ? SDL_FLIP_VERTICAL : SDL_FLIP_NONE;
    SDL_SetTextureColorMod(from, 255, 255, 255);
    setAlphaMod(from, channel(alpha));
    SDL_RenderCopyExF(renderer_, from, &part, &dst, degrees, nullptr, flip);
    return;
  }

  const double tw = tex->pixelWidth(), th = tex->pixelHeight();
  if (tw <= 0 || th <= 0) return;
  const float u0 = static_cast<float>(f->x * factor / tw), v0 = static_cast<float>(f->y * factor / th);
  const float u1 = static_cast<float>((f->x + f->width) * factor / tw);
  const float v1 = static_cast<float>((f->y + f->height) * factor / th);
  useTexture(sheetTexture);
  const SDL_Color colour{255, 255, 255, channel(alpha)};
  const int base = static_cast<int>(vertices_.size());
  const Point corners[4] = {m.apply({x0, y0}), m.apply({x1, y0}), m.apply({x1, y1}), m.apply({x0, y1})};
  const SDL_FPoint uvs[4] = {{u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}};
  if (!rotated) {
    for (int i = 0; i < 4; ++i) {
      vertices_.push_back(
          {{static_cast<float>(corners[i].x), static_cast<float>(corners[i].y)}, colour, uvs[i]});
    }
    indices_.insert(indices_.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
  } else {
    // Two triangles that share no index, so SDL's software path does not mistake a quarter-turned
    // quad for an unrotated rectangle.
    for (int i : {0, 1, 2, 0, 2, 3}) {
      vertices_.push_back(
          {{static_cast<float>(corners[i].x), static_cast<float>(corners[i].y)}, colour, uvs[i]});
      indices_.push_back(static_cast<int>(vertices_.size()) - 1);
    }
  }
}

void DisplayRenderer::drawShape(const Shape& shape, const std::vector<Point>& outline, bool convexFromCentre,
                                Point centre, const Affine& m, double alpha) {
  if (outline.size() < 3) return;
  useTexture(nullptr);
  if (shape.sunbeam) {
    if (!drawSunbeamPixels(shape, outline, m, alpha))
      drawSunbeam(shape, outline, shape.localBounds(), m, alpha);
  } else if (shape.fill.a * alpha > 0) {
    const SDL_Color colour = toSdlColour(shape.fill, alpha);
    if (outline.size() == 4) {
      const int base = static_cast<int>(vertices_.size());
      for (const Point& p : outline) addVertex(p, m, colour);
      indices_.insert(indices_.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    } else if (convexFromCentre) {
      addFan(centre, outline, m, colour);
    } else {
      const std::vector<int> tris = triangulate(outline);
      const int base = static_cast<int>(vertices_.size());
      for (const Point& p : outline) addVertex(p, m, colour);
      for (int i : tris) indices_.push_back(base + i);
    }
  }
  if (shape.strokeWidth > 0 && shape.stroke.a * alpha > 0) {
    addTriangles(strokeTriangles(outline, true, shape.strokeWidth), m, toSdlColour(shape.stroke, alpha));
  }
}

// On the software renderer a sunbeam is worked out per pixel (see SunbeamImage) and blended into
// the target's own pixels, or copied 1:1 from a texture when those are out of reach. Only the part
// on the target is worked on: a grown disc reaches far off the screen.
bool DisplayRenderer::drawSunbeamPixels(const Shape& shape, const std::vector<Point>& outline,
                                        const Affine& m, double alpha) {
  if (!software_ || !outputWidth_ || m.b != 0 || m.c != 0 || m.a <= 0 || m.d <= 0) return false;
  const double opacity = shape.fill.a * alpha;
  if (opacity <= 0) return true;
  const SunbeamFill& sb = *shape.sunbeam;
  const Bounds box = shape.localBounds();
  const double aspect = sb.aspectRatio > 0 ? sb.aspectRatio : 1;
  Bounds onScreen = Bounds::none();
  for (const Point& p : outline) {
    const Point q = m.apply(p);
    onScreen = onScreen.united({q.x, q.y, q.x, q.y});
  }
  const int x0 = static_cast<int>(std::floor(onScreen.xMin)) - 1,
            y0 = static_cast<int>(std::floor(onScreen.yMin)) - 1;
  const SDL_Rect whole{x0, y0, static_cast<int>(std::ceil(onScreen.xMax)) + 1 - x0,
                       static_cast<int>(std::ceil(onScreen.yMax)) + 1 - y0};
  SDL_Rect area{0, 0, outputWidth_, outputHeight_}, part;
  if (clip_ && !SDL_IntersectRect(&area, &*clip_, &area)) return true;
  if (!SDL_IntersectRect(&area, &whole, &part)) return true;  // off the target: nothing to draw

  SunbeamPlacement placement{m,
                             outline,
                             {box.xMin + sb.posX * box.width(), box.yMin + sb.posY * box.height()},
                             box.width() / aspect,
                             box.height(),
                             part.x,
                             part.y,
                             part.w,
                             part.h,
                             opacity};
  SunbeamCache& cache = sunbeams_[&shape];
  cache.lastFrame = frameNumber_;
  SunbeamImage& image = cache.image;
  const std::uint64_t tablesBefore = image.tableBuilds(), raysBefore = image.seedBuilds();
  const bool placed = image.place(placement);
  if (placed) image.setSeed(sb.seed);
  sunbeamTables_ += image.tableBuilds() - tablesBefore;
  sunbeamRayTables_ += image.seedBuilds() - raysBefore;
  if (!placed) return false;
  const SDL_Color fill = toSdlColour(shape.fill, 1.0);

  SDL_Surface* surface = targetSurface_;
  if (surface && surface->format->BytesPerPixel == 4 && !SDL_GetRenderTarget(renderer_)) {
    flush();
    SDL_RenderFlush(renderer_);  // what is queued goes under the sunbeam first
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return false;
    auto* corner = reinterpret_cast<std::uint32_t*>(static_cast<char*>(surface->pixels) +
                                                    static_cast<long>(part.y) * surface->pitch) +
                   part.x;
    image.blendInto(corner, surface->pitch, SDL_MapRGB(surface->format, fill.r, fill.g, fill.b));
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    return true;
  }

  // Written into the texture only when it looks different: after the growth only the seed moves.
  if (!cache.texture || cache.w != part.w || cache.h != part.h) {
    if (cache.texture) SDL_DestroyTexture(cache.texture);
    cache.texture =
        SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, part.w, part.h);
    cache.w = part.w, cache.h = part.h;
    cache.tables = cache.rays = 0;
    if (!cache.texture) return false;
    SDL_SetTextureBlendMode(cache.texture, SDL_BLENDMODE_BLEND);
  }
  if (cache.tables != image.tableBuilds() || cache.rays != image.seedBuilds()) {
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(cache.texture, nullptr, &pixels, &pitch) != 0) return false;
    image.writeArgb(
        static_cast<std::uint32_t*>(pixels), pitch,
        static_cast<std::uint32_t>(fill.r) << 16 | static_cast<std::uint32_t>(fill.g) << 8 | fill.b);
    SDL_UnlockTexture(cache.texture);
    cache.tables = image.tableBuilds(), cache.rays = image.seedBuilds();
    ++sunbeamWrites_;
  }
  flush();
  setAlphaMod(cache.texture, 255);
  SDL_RenderCopy(renderer_, cache.texture, nullptr, &part);
  return true;
}

void DisplayRenderer::drawSunbeam(const Shape& shape, const std::vector<Point>& outline, const Bounds& box,
                                  const Affine& m, double alpha) {
  const SunbeamFill& sb = *shape.sunbeam;
  const Point centre{box.xMin + sb.posX * box.width(), box.yMin + sb.posY * box.height()};
  // Rays are laid out in a space `aspectRatio` wide and 1 high, stretched onto the box.
  const double aspect = sb.aspectRatio > 0 ? sb.aspectRatio : 1;
  const double stretchX = box.width() / aspect, stretchY = box.height();
  auto edgePoint = [&](double angle, Point* out) {
    Point dir{std::cos(angle) * stretchX, std::sin(angle) * stretchY};
    const double len = std::hypot(dir.x, dir.y);
    if (len <= 0) return false;
    dir = {dir.x / len, dir.y / len};
    const double dist = distanceToOutline(outline, centre, dir);
    if (dist <= 0) return false;
    *out = {centre.x + dir.x * dist, centre.y + dir.y * dist};
    return true;
  };
  auto emit = [&](Point p, SDL_Color c) {
    const Point q = m.apply(p);
    vertices_.push_back({{static_cast<float>(q.x), static_cast<float>(q.y)}, c, {0, 0}});
    return static_cast<int>(vertices_.size()) - 1;
  };
  const double opacity = shape.fill.a * alpha;
  Color tint = shape.fill;

  // The glow under the rays: brightest at the centre. Needs the centre inside the shape.
  Point probe;
  const bool centreInside = edgePoint(0.0, &probe);
  if (centreInside) {
    tint.a = kSunbeamBaseIntensity;
    const int c = emit(centre, toSdlColour(tint, opacity));
    tint.a = kSunbeamBaseIntensity * 0.6;
    const SDL_Color rim = toSdlColour(tint, opacity);
    const int first = static_cast<int>(vertices_.size());
    for (const Point& p : outline) emit(p, rim);
    const int n = static_cast<int>(outline.size());
    for (int i = 0; i < n; ++i) indices_.insert(indices_.end(), {c, first + i, first + (i + 1) % n});
  } else {
    tint.a = kSunbeamBaseIntensity * 0.8;
    const int base = static_cast<int>(vertices_.size());
    for (const Point& p : outline) emit(p, toSdlColour(tint, opacity));
    for (int i : triangulate(outline)) indices_.push_back(base + i);
    return;
  }

  for (const SunbeamRay& ray : sunbeamRays(sb.seed)) {
    tint.a = ray.intensity * 0.9;
    const int c = emit(centre, toSdlColour(tint, opacity));
    tint.a = ray.intensity * 0.25;
    const SDL_Color rim = toSdlColour(tint, opacity);
    const int steps =
        std::max(2, static_cast<int>(std::ceil((ray.endAngle - ray.startAngle) / (2 * M_PI / 96))));
    int prev = -1;
    for (int i = 0; i <= steps; ++i) {
      Point p;
      if (!edgePoint(ray.startAngle + (ray.endAngle - ray.startAngle) * i / steps, &p)) {
        prev = -1;
        continue;
      }
      const int v = emit(p, rim);
      if (prev >= 0) indices_.insert(indices_.end(), {c, prev, v});
      prev = v;
    }
  }
}

void DisplayRenderer::drawLine(const LineShape& line, const Affine& m, double alpha) {
  if (line.points.size() < 2 || line.strokeWidth <= 0 || line.stroke.a * alpha <= 0) return;
  useTexture(nullptr);
  // A line's points are its own coordinates: no anchor moves them.
  addTriangles(strokeTriangles(line.points, false, line.strokeWidth), m, toSdlColour(line.stroke, alpha));
}

// SDL re-examines a texture whose modulation is set, even to the same value: set it only on a change.
void DisplayRenderer::setAlphaMod(SDL_Texture* texture, Uint8 alpha) {
  if (texture == modTexture_ && alpha == modAlpha_) return;
  Uint8 current = 0;
  if (SDL_GetTextureAlphaMod(texture, &current) != 0 || current != alpha)
    SDL_SetTextureAlphaMod(texture, alpha);
  modTexture_ = texture;
  modAlpha_ = alpha;
}

void DisplayRenderer::useTexture(SDL_Texture* texture) {
  if (texture == batchTexture_) return;
  flush();
  batchTexture_ = texture;
}

void DisplayRenderer::useClip(const std::optional<SDL_Rect>& clip) {
  const bool same =
      clip.has_value() == clip_.has_value() &&
      (!clip || (clip->x == clip_->x && clip->y == clip_->y && clip->w == clip_->w && clip->h == clip_->h));
  if (same) return;
  flush();
  clip_ = clip;
  SDL_RenderSetClipRect(renderer_, clip_ ? &*clip_ : nullptr);
}

void DisplayRenderer::addVertex(Point local, const Affine& m, SDL_Color colour) {
  const Point p = m.apply(local);
  vertices_.push_back({{static_cast<float>(p.x), static_cast<float>(p.y)}, colour, {0, 0}});
}

void DisplayRenderer::addTriangles(const std::vector<Point>& points, const Affine& m, SDL_Color colour) {
  for (const Point& p : points) {
    addVertex(p, m, colour);
    indices_.push_back(static_cast<int>(vertices_.size()) - 1);
  }
}

void DisplayRenderer::addFan(Point centre, const std::vector<Point>& outline, const Affine& m,
                             SDL_Color colour) {
  const int c = static_cast<int>(vertices_.size());
  addVertex(centre, m, colour);
  for (const Point& p : outline) addVertex(p, m, colour);
  const int n = static_cast<int>(outline.size());
  for (int i = 0; i < n; ++i) indices_.insert(indices_.end(), {c, c + 1 + i, c + 1 + (i + 1) % n});
}

void DisplayRenderer::flush() {
  if (!indices_.empty()) {
    SDL_RenderGeometry(renderer_, batchTexture_, vertices_.data(), static_cast<int>(vertices_.size()),
                       indices_.data(), static_cast<int>(indices_.size()));
    ++batches_;
  }
  vertices_.clear();
  indices_.clear();
}

}  // namespace tr::platform::sdl
