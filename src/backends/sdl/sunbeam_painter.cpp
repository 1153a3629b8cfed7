/*
 * Draws a sunbeam fill in one of two ways. The pixel path clips the shape's box to the target,
 * brings the image cached for that shape up to date, then blends it into the surface or copies it
 * through a kept texture; false leaves the drawing to the caller. The triangle path keeps nothing
 * and adds a glow and ray fans to the batch. Cached entries last until pruning finds them idle, so
 * pruning needs the same frame counter as the paint target.
 */
#include "backends/sdl/sunbeam_painter.hpp"

#include <algorithm>
#include <cmath>

#include "backends/sdl/render_helpers.hpp"
#include "backends/sdl/sdl_renderer.hpp"
#include "backends/sdl/shape_mesh.hpp"

namespace tr::platform::sdl {

// Only the part on the target is worked on: a grown disc reaches far off the screen.
bool SunbeamPainter::paintPixels(GeometryBatch& batch, const PaintTarget& target, const Shape& shape,
                                 const std::vector<Point>& outline, const Affine& m, double alpha) {
  if (!target.width || m.b != 0 || m.c != 0 || m.a <= 0 || m.d <= 0) return false;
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
  // One spare pixel on each side leaves room for the soft edge, which reaches past the outline. An
  // xMin of 10.3 and xMax of 20.2 give x0 = 9 and a width of 22 - 9 = 13.
  const int x0 = static_cast<int>(std::floor(onScreen.xMin)) - 1,
            y0 = static_cast<int>(std::floor(onScreen.yMin)) - 1;
  const SDL_Rect whole{x0, y0, static_cast<int>(std::ceil(onScreen.xMax)) + 1 - x0,
                       static_cast<int>(std::ceil(onScreen.yMax)) + 1 - y0};
  SDL_Rect area{0, 0, target.width, target.height}, part;
  if (batch.clip() && !SDL_IntersectRect(&area, &*batch.clip(), &area)) return true;
  if (!SDL_IntersectRect(&area, &whole, &part)) return true;  // off the target: nothing to draw

  // Opacity belongs to the placement, so a fade rebuilds the per-pixel table at each new value,
  // while a new seed alone does not.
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
  Entry& entry = entries_[shape.id().key()];
  entry.lastFrame = target.frame;
  SunbeamImage& image = entry.image;
  // Totals grow by the difference because an image's own counts vanish when its entry is pruned.
  const std::uint64_t tablesBefore = image.tableBuilds(), raysBefore = image.seedBuilds();
  const bool placed = image.place(placement);
  if (placed) image.setSeed(sb.seed);
  tables_ += image.tableBuilds() - tablesBefore;
  rays_ += image.seedBuilds() - raysBefore;
  if (!placed) return false;
  const SDL_Color fill = toSdlColour(shape.fill, 1.0);

  SDL_Renderer* renderer = target.renderer;
  SDL_Surface* surface = target.surface;
  // The surface stands for the default target only: with a render target set, drawing belongs
  // elsewhere. The blend also works on whole 32-bit pixels, hence the four bytes.
  if (surface && surface->format->BytesPerPixel == 4 && !SDL_GetRenderTarget(renderer)) {
    batch.flush();
    SDL_RenderFlush(renderer);  // what is queued goes under the sunbeam first
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return false;
    // Pitch counts bytes, so the row offset is taken on a char pointer and the column added after
    // the cast, in pixels.
    auto* corner = reinterpret_cast<std::uint32_t*>(static_cast<char*>(surface->pixels) +
                                                    static_cast<long>(part.y) * surface->pitch) +
                   part.x;
    image.blendInto(corner, surface->pitch, SDL_MapRGB(surface->format, fill.r, fill.g, fill.b));
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    return true;
  }

  // Written into the texture only when it looks different: after the growth only the seed moves.
  if (!entry.texture || entry.w != part.w || entry.h != part.h) {
    entry.texture = OwnedTexture(
        SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, part.w, part.h));
    entry.w = part.w, entry.h = part.h;
    // Both build counts are at least 1 once the image is placed and seeded, so zeros force a write
    // into the new texture.
    entry.tables = entry.rays = 0;
    if (!entry.texture) return false;
    SDL_SetTextureBlendMode(entry.texture.get(), SDL_BLENDMODE_BLEND);
  }
  if (entry.tables != image.tableBuilds() || entry.rays != image.seedBuilds()) {
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(entry.texture.get(), nullptr, &pixels, &pitch) != 0) return false;
    image.writeArgb(
        static_cast<std::uint32_t*>(pixels), pitch,
        static_cast<std::uint32_t>(fill.r) << 16 | static_cast<std::uint32_t>(fill.g) << 8 | fill.b);
    SDL_UnlockTexture(entry.texture.get());
    // Noted only after a successful write: if the lock fails, the counts still differ and the next
    // call tries again.
    entry.tables = image.tableBuilds(), entry.rays = image.seedBuilds();
    ++writes_;
  }
  batch.flush();
  // The texture's alpha already includes the opacity, so the modulation stays at full.
  batch.setAlphaMod(entry.texture.get(), 255);
  SDL_RenderCopy(renderer, entry.texture.get(), nullptr, &part);
  return true;
}

void SunbeamPainter::paintTriangles(GeometryBatch& batch, const Shape& shape,
                                    const std::vector<Point>& outline, const Bounds& box, const Affine& m,
                                    double alpha) {
  const SunbeamFill& sb = *shape.sunbeam;
  const Point centre{box.xMin + sb.posX * box.width(), box.yMin + sb.posY * box.height()};
  // Rays are laid out in a space `aspectRatio` wide and 1 high, stretched onto the box.
  const double aspect = sb.aspectRatio > 0 ? sb.aspectRatio : 1;
  const double stretchX = box.width() / aspect, stretchY = box.height();
  // Finds where a ray at this angle meets the outline, false if it does not. The angle is
  // stretched onto the box first: with stretches of 200 and 100, 45 degrees points along (2, 1),
  // about 27 degrees. Normalising then makes the distance a length in the shape's own units.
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
  auto emit = [&](Point p, SDL_Color c) { return batch.vertex(p, m, c); };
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
    const int first = batch.nextVertex();
    for (const Point& p : outline) emit(p, rim);
    const int n = static_cast<int>(outline.size());
    // The fan relies on the outline's vertices having consecutive indices from `first`. The modulo
    // closes it: with four points the last triangle is c, first + 3, first.
    for (int i = 0; i < n; ++i) batch.indices({c, first + i, first + (i + 1) % n});
  } else {
    // Without a centre inside there is no fan and no rays, just a flat glow midway between the
    // centre's full strength and the rim's 0.6.
    tint.a = kSunbeamBaseIntensity * 0.8;
    const int base = batch.nextVertex();
    for (const Point& p : outline) emit(p, toSdlColour(tint, opacity));
    for (int i : triangulate(outline)) batch.index(base + i);
    return;
  }

  for (const SunbeamRay& ray : sunbeamRays(sb.seed)) {
    tint.a = ray.intensity * 0.9;
    const int c = emit(centre, toSdlColour(tint, opacity));
    tint.a = ray.intensity * 0.25;
    const SDL_Color rim = toSdlColour(tint, opacity);
    // Steps span at most 3.75 degrees, so the rim follows a curved outline: a ray of 0.2 rad gets
    // ceil(3.06) = 4.
    const int steps =
        std::max(2, static_cast<int>(std::ceil((ray.endAngle - ray.startAngle) / (2 * M_PI / 96))));
    int prev = -1;
    for (int i = 0; i <= steps; ++i) {
      Point p;
      if (!edgePoint(ray.startAngle + (ray.endAngle - ray.startAngle) * i / steps, &p)) {
        // Breaks the fan, so no triangle bridges an angle that missed the outline.
        prev = -1;
        continue;
      }
      const int v = emit(p, rim);
      if (prev >= 0) batch.indices({c, prev, v});
      prev = v;
    }
  }
}

// Drops image and texture together. With `idleFrames` 60, an entry last painted in frame 10 goes
// at frame 70. The subtraction is unsigned, so `frame` must not lie behind an entry's last frame,
// or the difference wraps and the entry is erased.
void SunbeamPainter::prune(std::uint64_t frame, unsigned idleFrames) {
  std::erase_if(entries_, [&](const auto& kv) { return frame - kv.second.lastFrame >= idleFrames; });
}

}  // namespace tr::platform::sdl
