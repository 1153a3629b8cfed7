#include "backends/sdl/sdl_renderer.hpp"

#include <algorithm>
#include <cmath>

#include "backends/sdl/render_helpers.hpp"
#include "backends/sdl/render_tuning.hpp"
#include "backends/sdl/sdl_texture.hpp"
#include "backends/sdl/shape_mesh.hpp"
#include "platform/image_sheet.hpp"

namespace tr::platform::sdl {
namespace {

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

// The pixel box of an object through m, when it can be had without a deep walk: a shape, an
// image, a scroll view (which clips to its frame) or a group of such (a row of a scroll view, a
// text of glyphs), up to `depth` groups down. Invisible objects draw nothing and are left out.
bool cheapPixelBox(const DisplayObject& obj, const Affine& m, int depth, Bounds& out) {
  if (!obj.isVisible) return true;
  if (obj.kind() != DisplayKind::group) {
    const Bounds b = obj.localBounds();
    if (b.empty()) return true;
    for (const Point& p : {m.apply({b.xMin, b.yMin}), m.apply({b.xMax, b.yMin}), m.apply({b.xMax, b.yMax}),
                           m.apply({b.xMin, b.yMax})})
      out = out.united({p.x, p.y, p.x, p.y});
    return true;
  }
  if (depth <= 0) return false;
  for (const DisplayHandle& child : static_cast<const Group&>(obj).children()) {
    if (child && !cheapPixelBox(*child, m.then(localTransform(*child)), depth - 1, out)) return false;
  }
  return true;
}

}  // namespace

SDL_Color toSdlColour(const Color& c, double alpha) {
  return {channel(c.r), channel(c.g), channel(c.b), channel(c.a * alpha)};
}

DisplayRenderer::DisplayRenderer(SDL_Renderer* renderer)
    : renderer_(renderer), strategy_(RenderStrategy::choose(renderer)), batch_(renderer) {
  SDL_AddEventWatch(&DisplayRenderer::watchEvents, this);
}

DisplayRenderer::~DisplayRenderer() { SDL_DelEventWatch(&DisplayRenderer::watchEvents, this); }

// A renderer that loses its render targets (a GPU reset, a lost GL or Direct3D device) leaves
// what the caches drew into them undefined: they are made again.
int DisplayRenderer::watchEvents(void* self, SDL_Event* event) {
  if (event->type == SDL_RENDER_TARGETS_RESET || event->type == SDL_RENDER_DEVICE_RESET)
    static_cast<DisplayRenderer*>(self)->targetsLost_ = true;
  return 0;
}

PaintTarget DisplayRenderer::target() const {
  return {renderer_, targetSurface_, outputWidth_, outputHeight_, frameNumber_};
}

void DisplayRenderer::draw(const Group& stage, const ContentArea& area) {
  groupsFromCache_ = 0;
  culled_ = 0;
  insideClip_ = false;
  lastTexture_ = nullptr;  // a sheet let go since the last frame may share an address with a new one
  ++frameNumber_;
  batch_.startFrame();
  if (targetsLost_.exchange(false)) {
    groups_ = GroupCache{};
    shapes_ = ShapeCache{};
  }
  if (SDL_GetRendererOutputSize(renderer_, &outputWidth_, &outputHeight_) != 0)
    outputWidth_ = outputHeight_ = 0;
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
  const Affine toPixels{area.scale, 0, 0, area.scale, area.offsetX, area.offsetY};
  clearUncovered(stage, toPixels);
  drawObject(stage, toPixels, 1.0);
  batch_.flush();
  batch_.useClip(std::nullopt);
  // Shapes and sunbeams not drawn for a while go (a shape that changes size every frame leaves one
  // each frame); still groups not drawn in this frame go at once.
  shapes_.prune(frameNumber_, RenderTuning::kIdleFrames);
  sunbeams_.prune(frameNumber_, RenderTuning::kIdleFrames);
  groups_.prune(frameNumber_);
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
  if (!strategy_.software || outputWidth_ <= 0 || !findFirstDrawn(stage, toPixels, 1.0, first) ||
      !first.known || first.object->kind() != DisplayKind::rect || !first.m.axisAligned() || first.m.b != 0 ||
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
  *baseIsHidden = false;
  if (!strategy_.stillGroups || group.clip || batch_.clip() || alpha < 1 ||
      group.numChildren() < static_cast<std::size_t>(RenderTuning::kMinGroupChildren) || m.b != 0 ||
      m.c != 0 || m.a <= 0 || m.d <= 0)
    return false;
  const auto& children = group.children();
  if (!children.front() || children.front()->kind() != DisplayKind::rect) return false;
  const std::optional<std::uint64_t> signature = stillGroupSignature(group, m, outputWidth_, outputHeight_);
  if (!signature) return false;
  bool seen = false;
  GroupCache::Entry& cache = groups_.entry(group, frameNumber_, &seen);
  // A wall of opaque copies over the rectangle needs no rectangle drawn. Where its tiles are large
  // (a big screen) it is not cached either (see RenderTuning::kDirectTilePixels): making that
  // texture on a screen's first frame would cost as much again, and hold a screen of memory.
  // Worked out again only when the group changes: it takes a look at every tile.
  if (!seen || cache.signature != *signature) {
    long long pixelsPerCopy = 0;
    cache.baseHidden =
        baseHidden(group, m, alpha, SDL_Rect{0, 0, outputWidth_, outputHeight_}, &pixelsPerCopy);
    cache.direct = cache.baseHidden && pixelsPerCopy >= RenderTuning::kDirectTilePixels;
  }
  *baseIsHidden = cache.baseHidden;
  if (seen && cache.signature != *signature) {
    // Changing (moving, say): draw it directly until it holds still for a frame.
    cache.signature = *signature;
    cache.texture.reset();
    return false;
  }
  // A group seen for the first time is taken as still: a new screen's background is drawn into
  // its texture on its first frame rather than drawn twice.
  cache.signature = *signature;
  if (cache.direct) return false;
  if (!cache.texture && !makeGroupCache(group, m, cache)) return false;
  batch_.flush();
  SDL_RenderCopy(renderer_, cache.texture.get(), nullptr, &cache.rect);
  ++groupsFromCache_;
  return true;
}

bool DisplayRenderer::makeGroupCache(const Group& group, const Affine& m, GroupCache::Entry& cache) {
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
  groups_.dropTexturesNotIn(frameNumber_);
  OwnedTexture texture(
      SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_TARGET, covered.w, covered.h));
  if (!texture) return false;
  batch_.flush();
  SDL_Texture* previous = SDL_GetRenderTarget(renderer_);
  if (SDL_SetRenderTarget(renderer_, texture.get()) != 0) return false;
  // The texture is the rectangle's box on the screen: its fill is a clear.
  const SDL_Color c = toSdlColour(base.fill, 1.0);
  SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, 255);
  SDL_RenderClear(renderer_);
  const Affine shifted = Affine::translate(-covered.x, -covered.y).then(m);
  const auto& children = group.children();
  for (std::size_t i = 1; i < children.size(); ++i) drawObject(*children[i], shifted, 1.0);
  batch_.flush();
  SDL_SetRenderTarget(renderer_, previous);
  SDL_SetTextureBlendMode(texture.get(), SDL_BLENDMODE_NONE);
  cache.texture = std::move(texture);
  cache.rect = covered;
  ++groupTexturesMade_;
  return true;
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
  if (!strategy_.software || shape.sunbeam || m.b != 0 || m.c != 0 || m.a <= 0 || m.d <= 0 || !outputWidth_)
    return false;
  const std::optional<std::uint64_t> key = ShapeCache::key(shape, box, m);
  if (!key) return false;
  // One opacity for the whole shape, so it can be drawn solid and given its opacity in the copy
  // (SDL's triangles would store their colour premultiplied).
  const bool stroked = shape.strokeWidth > 0 && shape.stroke.a > 0, filled = shape.fill.a > 0;
  if (stroked && filled && shape.stroke.a != shape.fill.a) return false;
  const double opacity = filled ? shape.fill.a : shape.stroke.a;
  if (opacity <= 0) return true;  // nothing to draw
  bool seenBefore = false;
  ShapeCache::Entry& cache = shapes_.entry(*key, frameNumber_, &seenBefore);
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
    const long long pixels = static_cast<long long>(w) * h,
                    budget = RenderTuning::kShapeCacheScreens * outputWidth_ * outputHeight_;
    if (w <= 0 || h <= 0 || !shapes_.reserve(pixels, budget)) return false;
    OwnedTexture texture(SDL_CreateTexture(renderer_, sheetFormat(), SDL_TEXTUREACCESS_TARGET, w, h));
    batch_.flush();
    SDL_Texture* previous = SDL_GetRenderTarget(renderer_);
    if (!texture || SDL_SetRenderTarget(renderer_, texture.get()) != 0) {
      shapes_.release(pixels);
      return false;
    }
    const std::optional<SDL_Rect> clip = batch_.clip();
    batch_.assumeClip(std::nullopt);
    SDL_RenderSetClipRect(renderer_, nullptr);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 0);
    SDL_RenderClear(renderer_);
    drawShapeDirect(shape, box, Affine::translate(-x0, -y0).then(atOrigin), 1.0 / opacity);
    batch_.flush();
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    SDL_SetRenderTarget(renderer_, previous);
    batch_.assumeClip(clip);
    SDL_RenderSetClipRect(renderer_, clip ? &*clip : nullptr);
    SDL_SetTextureBlendMode(texture.get(), SDL_BLENDMODE_BLEND);
    cache.texture = std::move(texture);
    cache.x = x0, cache.y = y0, cache.w = w, cache.h = h;
  }
  batch_.flush();
  const SDL_Rect dst{placeX + cache.x, placeY + cache.y, cache.w, cache.h};
  batch_.setAlphaMod(cache.texture.get(), channel(alpha * opacity));
  SDL_RenderCopy(renderer_, cache.texture.get(), nullptr, &dst);
  return true;
}

// An opaque, square-cornered, unrotated rectangle (the backgrounds behind whole screens) is a plain
// fill: blending a full-screen rectangle costs the software renderer over ten times as much.
bool DisplayRenderer::drawOpaqueRect(const RectShape& rect, const Bounds& box, const Affine& m,
                                     double alpha) {
  if (!isOpaqueFill(rect, alpha) || m.b != 0 || m.c != 0) return false;
  batch_.flush();
  const SDL_Color c = toSdlColour(rect.fill, 1.0);
  SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, 255);
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
  if (strategy_.software) {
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
  const std::optional<SDL_Rect> outer = batch_.clip();
  const bool outerInside = insideClip_;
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
    batch_.useClip(r);
    insideClip_ = false;  // a new clip: its contents are tested against it
  }
  drawChildren(group, m, alpha, wall ? 1 : 0);
  insideClip_ = outerInside;
  if (group.clip) batch_.useClip(outer);
}

// Inside a clip, a child that lies wholly outside it is not walked (a scroll view's rows scrolled
// away), and one that lies wholly inside has its own children drawn without the test.
void DisplayRenderer::drawChildren(const Group& group, const Affine& m, double alpha, std::size_t from) {
  const auto& children = group.children();
  const std::optional<SDL_Rect>& clip = batch_.clip();
  const bool test = clip && !insideClip_;
  for (std::size_t i = from; i < children.size(); ++i) {
    const DisplayObject* child = children[i].get();
    if (!child) continue;
    if (!test || !child->isVisible) {
      drawObject(*child, m, alpha);
      continue;
    }
    constexpr int kDepth = 2;  // a row, a text in it, the text's glyphs
    Bounds box = Bounds::none();
    if (!cheapPixelBox(*child, m.then(localTransform(*child)), kDepth, box)) {
      drawObject(*child, m, alpha);
      continue;
    }
    if (box.empty()) continue;  // draws nothing
    const double e = RenderTuning::kCullMarginPixels;
    const double cx0 = clip->x, cy0 = clip->y, cx1 = clip->x + clip->w, cy1 = clip->y + clip->h;
    if (box.xMax + e <= cx0 || box.xMin - e >= cx1 || box.yMax + e <= cy0 || box.yMin - e >= cy1) {
      ++culled_;
      continue;
    }
    const bool inside =
        box.xMin - e >= cx0 && box.xMax + e <= cx1 && box.yMin - e >= cy0 && box.yMax + e <= cy1;
    insideClip_ = inside;
    drawObject(*child, m, alpha);
    insideClip_ = false;
  }
}

void DisplayRenderer::drawShape(const Shape& shape, const std::vector<Point>& outline, bool convexFromCentre,
                                Point centre, const Affine& m, double alpha) {
  if (outline.size() < 3) return;
  batch_.useTexture(nullptr);
  if (shape.sunbeam) {
    if (!strategy_.software || !sunbeams_.paintPixels(batch_, target(), shape, outline, m, alpha))
      SunbeamPainter::paintTriangles(batch_, shape, outline, shape.localBounds(), m, alpha);
  } else if (shape.fill.a * alpha > 0) {
    const SDL_Color colour = toSdlColour(shape.fill, alpha);
    if (outline.size() == 4) {
      const int base = batch_.nextVertex();
      for (const Point& p : outline) batch_.vertex(p, m, colour);
      batch_.indices({base, base + 1, base + 2, base, base + 2, base + 3});
    } else if (convexFromCentre) {
      batch_.fan(centre, outline, m, colour);
    } else {
      const std::vector<int> tris = triangulate(outline);
      const int base = batch_.nextVertex();
      for (const Point& p : outline) batch_.vertex(p, m, colour);
      for (int i : tris) batch_.index(base + i);
    }
  }
  if (shape.strokeWidth > 0 && shape.stroke.a * alpha > 0) {
    batch_.triangles(strokeTriangles(outline, true, shape.strokeWidth), m, toSdlColour(shape.stroke, alpha));
  }
}

void DisplayRenderer::drawLine(const LineShape& line, const Affine& m, double alpha) {
  if (line.points.size() < 2 || line.strokeWidth <= 0 || line.stroke.a * alpha <= 0) return;
  batch_.useTexture(nullptr);
  // A line's points are its own coordinates: no anchor moves them.
  batch_.triangles(strokeTriangles(line.points, false, line.strokeWidth), m, toSdlColour(line.stroke, alpha));
}

}  // namespace tr::platform::sdl
