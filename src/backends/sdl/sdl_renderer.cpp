#include "backends/sdl/sdl_renderer.hpp"

#include <algorithm>
#include <cmath>

#include "backends/sdl/sdl_texture.hpp"
#include "backends/sdl/shape_mesh.hpp"
#include "platform/image_sheet.hpp"

namespace tr::platform::sdl {
namespace {

Uint8 channel(double v) { return static_cast<Uint8>(std::lround(std::clamp(v, 0.0, 1.0) * 255)); }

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

}  // namespace

SDL_Color toSdlColour(const Color& c, double alpha) {
  return {channel(c.r), channel(c.g), channel(c.b), channel(c.a * alpha)};
}

DisplayRenderer::DisplayRenderer(SDL_Renderer* renderer) : renderer_(renderer) {
  SDL_RendererInfo info;
  copyRotated_ = SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
}

void DisplayRenderer::draw(const Group& stage, const ContentArea& area) {
  batches_ = 0;
  clip_.reset();
  batchTexture_ = nullptr;
  SDL_RenderSetClipRect(renderer_, nullptr);
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  const Affine toPixels{area.scale, 0, 0, area.scale, area.offsetX, area.offsetY};
  drawObject(stage, toPixels, 1.0);
  flush();
  if (clip_) SDL_RenderSetClipRect(renderer_, nullptr);
  clip_.reset();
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
  switch (kind) {
    case DisplayKind::image:
      drawImage(static_cast<const Image&>(obj), box, m, a);
      break;
    case DisplayKind::rect: {
      const auto& rect = static_cast<const RectShape&>(obj);
      if (drawOpaqueRect(rect, box, m, a)) break;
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

// An opaque, square-cornered, unrotated rectangle (the backgrounds behind whole screens) is a plain
// fill: blending a full-screen rectangle costs the software renderer over ten times as much.
bool DisplayRenderer::drawOpaqueRect(const RectShape& rect, const Bounds& box, const Affine& m, double alpha) {
  if (rect.cornerRadius > 0 || rect.sunbeam || rect.fill.a * alpha < 1 || m.b != 0 || m.c != 0 ||
      (rect.strokeWidth > 0 && rect.stroke.a * alpha > 0))
    return false;
  const Point p0 = m.apply({box.xMin, box.yMin}), p1 = m.apply({box.xMax, box.yMax});
  const SDL_FRect r{static_cast<float>(std::min(p0.x, p1.x)), static_cast<float>(std::min(p0.y, p1.y)),
                    static_cast<float>(std::abs(p1.x - p0.x)), static_cast<float>(std::abs(p1.y - p0.y))};
  flush();
  const SDL_Color c = toSdlColour(rect.fill, 1.0);
  SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, 255);
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
  SDL_RenderFillRectF(renderer_, &r);
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
  return true;
}

void DisplayRenderer::drawGroup(const Group& group, const Affine& m, double alpha) {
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
  for (const DisplayHandle& child : group.children()) {
    if (child) drawObject(*child, m, alpha);
  }
  if (group.clip) useClip(outer);
}

void DisplayRenderer::drawImage(const Image& image, const Bounds& box, const Affine& m, double alpha) {
  if (!image.sheet) return;
  const SheetFrame* f = image.sheet->frame(image.frame);
  if (!f) return;
  auto* tex = dynamic_cast<SdlTexture*>(image.sheet->texture().get());
  if (!tex || !tex->get() || tex->pixelWidth() <= 0 || tex->pixelHeight() <= 0) return;

  const double factor = image.sheet->factor();
  const double tw = tex->pixelWidth(), th = tex->pixelHeight();
  const float u0 = static_cast<float>(f->x * factor / tw), v0 = static_cast<float>(f->y * factor / th);
  const float u1 = static_cast<float>((f->x + f->width) * factor / tw);
  const float v1 = static_cast<float>((f->y + f->height) * factor / th);

  double x0 = box.xMin, y0 = box.yMin, x1 = box.xMax, y1 = box.yMax;
  if (f->sourceWidth && f->sourceHeight && *f->sourceWidth > 0 && *f->sourceHeight > 0) {
    // A trimmed frame covers only its part of the untrimmed image's box.
    const double sx = box.width() / *f->sourceWidth, sy = box.height() / *f->sourceHeight;
    x0 = box.xMin + f->sourceX.value_or(0) * sx;
    y0 = box.yMin + f->sourceY.value_or(0) * sy;
    x1 = x0 + f->width * sx;
    y1 = y0 + f->height * sy;
  }

  const bool rotated = m.b != 0 || m.c != 0;
  if (rotated && copyRotated_ &&
      std::abs(m.a * m.c + m.b * m.d) < 1e-9 * (m.a * m.a + m.b * m.b + m.c * m.c + m.d * m.d)) {
    // Rotated and scaled, not skewed: SDL's software blitter rotates a copy much faster than it
    // fills textured triangles.
    flush();
    const Point centre = m.apply({(x0 + x1) / 2, (y0 + y1) / 2});
    const double w = (x1 - x0) * std::hypot(m.a, m.b), h = (y1 - y0) * std::hypot(m.c, m.d);
    const SDL_Rect src{
        static_cast<int>(std::lround(f->x * factor)), static_cast<int>(std::lround(f->y * factor)),
        static_cast<int>(std::lround(f->width * factor)), static_cast<int>(std::lround(f->height * factor))};
    const SDL_FRect dst{static_cast<float>(centre.x - w / 2), static_cast<float>(centre.y - h / 2),
                        static_cast<float>(w), static_cast<float>(h)};
    const double degrees = std::atan2(m.b, m.a) * 180 / M_PI;
    const SDL_RendererFlip flip = m.a * m.d - m.b * m.c < 0 ? SDL_FLIP_VERTICAL : SDL_FLIP_NONE;
    SDL_SetTextureColorMod(tex->get(), 255, 255, 255);
    SDL_SetTextureAlphaMod(tex->get(), channel(alpha));
    SDL_RenderCopyExF(renderer_, tex->get(), &src, &dst, degrees, nullptr, flip);
    return;
  }

  useTexture(tex->get());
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
