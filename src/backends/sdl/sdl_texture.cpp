#include "backends/sdl/sdl_texture.hpp"

#include <algorithm>
#include <atomic>

#include "backends/sdl/resample.hpp"

namespace tr::platform::sdl {

// Resized frames go before the sheet they came from.
SdlTexture::~SdlTexture() { dropScaledFrames(); }

std::uint64_t SdlTexture::nextSerial() {
  static std::atomic<std::uint64_t> next{1};
  return next++;
}

void SdlTexture::dropScaledFrames() {
  scaled_.clear();
  scaledPixels_ = 0;
}

SdlTexture::Sized* SdlTexture::sized(const SDL_Rect& source, int w, int h) {
  if (!readable_ || life_.expired() || w <= 0 || h <= 0) return nullptr;
  const Key key{source.x, source.y, source.w, source.h, w, h};
  if (auto it = scaled_.find(key); it != scaled_.end()) return &it->second;
  SDL_Rect from;
  const SDL_Rect whole{0, 0, width_, height_};
  if (!SDL_IntersectRect(&source, &whole, &from) || from.w != source.w || from.h != source.h) return nullptr;
  // Sizes that keep changing (an image being zoomed) would pile up: past a few times the sheet's
  // own pixels, start again from the sizes drawn from now on.
  if (scaledPixels_ + static_cast<long long>(w) * h > 4LL * width_ * height_ + (1 << 20)) dropScaledFrames();
  return &scaled_[key];
}

bool SdlTexture::resized(const SDL_Rect& source, int w, int h, std::vector<std::uint32_t>& out) {
  void* pixels = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(texture_.get(), &source, &pixels, &pitch) != 0) return false;
  const PixelView view{static_cast<const std::uint32_t*>(pixels), source.w, source.h, pitch / 4};
  if (w == source.w && h == source.h) {
    out.resize(static_cast<std::size_t>(w) * h);
    for (int y = 0; y < h; ++y)
      std::copy_n(view.pixels + static_cast<std::ptrdiff_t>(y) * view.pitch, w, out.begin() + y * w);
  } else {
    out = resampleArgb(view, w, h);
  }
  SDL_UnlockTexture(texture_.get());
  return true;
}

void SdlTexture::makeBlended(Sized& s, const SDL_Rect& source, int w, int h) {
  std::vector<std::uint32_t> pixels;
  if (!resized(source, w, h, pixels)) return;
  s.blended =
      OwnedTexture(SDL_CreateTexture(renderer_, sheetFormat(), SDL_TEXTUREACCESS_STATIC, w, h), life_);
  if (!s.blended) return;
  SDL_UpdateTexture(s.blended.get(), nullptr, pixels.data(), w * 4);
  SDL_SetTextureBlendMode(s.blended.get(), SDL_BLENDMODE_BLEND);
  scaledPixels_ += static_cast<long long>(w) * h;
}

void SdlTexture::makeOpaque(Sized& s, const SDL_Rect& source, int w, int h) {
  s.opaqueChecked = true;
  // Opaque at its own size is opaque at any (the weights of every resized pixel sum to one), and
  // the look at its own pixels costs far less than resizing them, for frames that change size.
  // Alpha is the top byte of the sheet's format.
  void* locked = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(texture_.get(), &source, &locked, &pitch) != 0) return;
  bool opaque = true;
  for (int y = 0; y < source.h && opaque; ++y) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(static_cast<const char*>(locked) +
                                                             static_cast<std::ptrdiff_t>(y) * pitch);
    opaque = std::all_of(row, row + source.w, [](std::uint32_t p) { return p >> 24 == 0xFF; });
  }
  SDL_UnlockTexture(texture_.get());
  if (!opaque) return;
  std::vector<std::uint32_t> pixels;
  if (!resized(source, w, h, pixels)) return;
  if (!std::all_of(pixels.begin(), pixels.end(), [](std::uint32_t p) { return p >> 24 == 0xFF; })) return;
  // One spare column: SDL copies rows whose ends all fall on 16 bytes with streaming stores that
  // go around the cache, several times slower for rows this short than the plain copy it makes
  // of any other row. The spare column is never drawn.
  const int stride = w + 1;
  std::vector<std::uint32_t> converted(static_cast<std::size_t>(stride) * h);
  if (SDL_ConvertPixels(w, h, sheetFormat(), pixels.data(), w * 4, opaqueFormat(), converted.data(),
                        stride * 4) != 0)
    return;
  s.opaque =
      OwnedTexture(SDL_CreateTexture(renderer_, opaqueFormat(), SDL_TEXTUREACCESS_STATIC, stride, h), life_);
  if (!s.opaque) return;
  SDL_UpdateTexture(s.opaque.get(), nullptr, converted.data(), stride * 4);
  SDL_SetTextureBlendMode(s.opaque.get(), SDL_BLENDMODE_NONE);
  scaledPixels_ += static_cast<long long>(stride) * h;
}

SDL_Texture* SdlTexture::scaledFrame(const SDL_Rect& source, int w, int h) {
  Sized* s = sized(source, w, h);
  if (!s) return nullptr;
  if (!s->blended) makeBlended(*s, source, w, h);
  return s->blended.get();
}

SDL_Texture* SdlTexture::frameFor(const SDL_Rect& source, int w, int h, bool opaqueWanted, bool* opaque) {
  *opaque = false;
  const bool ownSize = w == source.w && h == source.h;
  if (ownSize && !opaqueWanted) return nullptr;
  Sized* s = sized(source, w, h);
  if (!s) return nullptr;
  if (opaqueWanted) {
    if (!s->opaqueChecked) makeOpaque(*s, source, w, h);
    if (s->opaque) {
      *opaque = true;
      return s->opaque.get();
    }
  }
  if (ownSize) return nullptr;
  if (!s->blended) makeBlended(*s, source, w, h);
  return s->blended.get();
}

}  // namespace tr::platform::sdl
