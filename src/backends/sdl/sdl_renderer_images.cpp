// The display renderer's images: where a sheet frame goes, the software renderer's 1:1 and rotated
// copies, textured quads in the batch otherwise, and the walls of opaque copies that hide the
// rectangle under them.
#include <cmath>

#include "backends/sdl/group_cache.hpp"
#include "backends/sdl/render_helpers.hpp"
#include "backends/sdl/render_tuning.hpp"
#include "backends/sdl/sdl_renderer.hpp"
#include "backends/sdl/sdl_texture.hpp"
#include "platform/image_sheet.hpp"

namespace tr::platform::sdl {
namespace {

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

}  // namespace

// A group whose first child is an opaque rectangle with a wall of opaque copies over it (the
// letter-tile backgrounds) need not fill the rectangle: on a large screen that fill costs as much
// as the copies. Whatever the copies cover is painted over by the first of them to reach it, so
// it does not matter what was there before, nor what else of the group comes between.
bool DisplayRenderer::baseHidden(const Group& group, const Affine& m, double alpha, const SDL_Rect& target,
                                 long long* pixelsPerCopy) {
  const auto& children = group.children();
  if (!strategy_.software || children.size() < static_cast<std::size_t>(RenderTuning::kMinGroupChildren) ||
      !children.front() || children.front()->kind() != DisplayKind::rect)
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
  if (!strategy_.software || m.b != 0 || m.c != 0 || m.a <= 0 || m.d <= 0) return false;
  out.dst = imagePixelBox(m, place.box);
  out.from = nullptr;
  out.opaque = false;
  if (out.dst.w <= 0 || out.dst.h <= 0) return true;  // nothing to draw
  const SDL_Rect& src = place.src;
  const bool resized = out.dst.w != src.w || out.dst.h != src.h;
  // A frame with no transparent pixel, drawn solid, is copied without blending: a wall of letter
  // tiles costs a memory copy a row instead of a blend a pixel. Not worth a look-up for a small
  // image drawn at its own size (see RenderTuning::kMinOpaquePixels).
  const bool opaqueWanted =
      opacity == 255 && static_cast<long long>(out.dst.w) * out.dst.h >= RenderTuning::kMinOpaquePixels;
  out.from = place.sheet;
  out.part = src;
  if (resized || opaqueWanted) {
    batch_.forgetAlphaMod();  // a texture it lets go may come back at the same address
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
    if (!batch_.empty()) batch_.flush();
    batch_.setAlphaMod(copy.from, opacity);  // a run of images from one sheet sets it once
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
  const bool rotated = m.b != 0 || m.c != 0;
  if (rotated && strategy_.software &&
      std::abs(m.a * m.c + m.b * m.d) < 1e-9 * (m.a * m.a + m.b * m.b + m.c * m.c + m.d * m.d)) {
    drawRotatedCopy(place, m, alpha);
    return;
  }

  const double tw = tex->pixelWidth(), th = tex->pixelHeight();
  if (tw <= 0 || th <= 0) return;
  const float u0 = static_cast<float>(f->x * factor / tw), v0 = static_cast<float>(f->y * factor / th);
  const float u1 = static_cast<float>((f->x + f->width) * factor / tw);
  const float v1 = static_cast<float>((f->y + f->height) * factor / th);
  batch_.useTexture(sheetTexture);
  const SDL_Color colour{255, 255, 255, channel(alpha)};
  const int base = batch_.nextVertex();
  const Point corners[4] = {m.apply({x0, y0}), m.apply({x1, y0}), m.apply({x1, y1}), m.apply({x0, y1})};
  const SDL_FPoint uvs[4] = {{u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}};
  if (!rotated) {
    for (int i = 0; i < 4; ++i)
      batch_.vertex({{static_cast<float>(corners[i].x), static_cast<float>(corners[i].y)}, colour, uvs[i]});
    batch_.indices({base, base + 1, base + 2, base, base + 2, base + 3});
  } else {
    // Two triangles that share no index, so SDL's software path does not mistake a quarter-turned
    // quad for an unrotated rectangle.
    for (int i : {0, 1, 2, 0, 2, 3}) {
      batch_.index(batch_.vertex(
          {{static_cast<float>(corners[i].x), static_cast<float>(corners[i].y)}, colour, uvs[i]}));
    }
  }
}

// Rotated and scaled, not skewed, on the software renderer: SDL's software blitter rotates a copy
// much faster than it fills textured triangles.
void DisplayRenderer::drawRotatedCopy(const ImagePlace& place, const Affine& m, double alpha) {
  SdlTexture* tex = place.tex;
  const SDL_Rect& src = place.src;
  const double x0 = place.box.xMin, y0 = place.box.yMin, x1 = place.box.xMax, y1 = place.box.yMax;
  batch_.flush();
  const Point centre = m.apply({(x0 + x1) / 2, (y0 + y1) / 2});
  double w = (x1 - x0) * std::hypot(m.a, m.b), h = (y1 - y0) * std::hypot(m.c, m.d);
  // Resized once to its drawn size, so the rotation is the only work left per frame.
  SDL_Texture* from = place.sheet;
  SDL_Rect part = src;
  const int iw = static_cast<int>(std::ceil(w - 1e-6)), ih = static_cast<int>(std::ceil(h - 1e-6));
  batch_.forgetAlphaMod();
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
  batch_.setAlphaMod(from, channel(alpha));
  SDL_RenderCopyExF(renderer_, from, &part, &dst, degrees, nullptr, flip);
}

}  // namespace tr::platform::sdl
