#include "backends/sdl/sdl_texture.hpp"

#include <algorithm>

#include "backends/sdl/resample.hpp"

namespace tr::platform::sdl {

SdlTexture::~SdlTexture() {
  if (life_.expired()) return;
  dropScaledFrames();
  SDL_DestroyTexture(texture_);
}

void SdlTexture::dropScaledFrames() {
  if (!life_.expired()) {
    for (auto& [key, texture] : scaled_) SDL_DestroyTexture(texture);
  }
  scaled_.clear();
  scaledPixels_ = 0;
}

SDL_Texture* SdlTexture::scaledFrame(const SDL_Rect& source, int w, int h) {
  if (!readable_ || life_.expired() || w <= 0 || h <= 0) return nullptr;
  const Key key{source.x, source.y, source.w, source.h, w, h};
  if (auto it = scaled_.find(key); it != scaled_.end()) return it->second;

  SDL_Rect from = source;
  const SDL_Rect whole{0, 0, width_, height_};
  if (!SDL_IntersectRect(&source, &whole, &from) || from.w != source.w || from.h != source.h) return nullptr;
  // Sizes that keep changing (an image being zoomed) would pile up: past a few times the sheet's
  // own pixels, start again from the sizes drawn from now on.
  if (scaledPixels_ + static_cast<long long>(w) * h > 4LL * width_ * height_ + (1 << 20)) dropScaledFrames();

  void* pixels = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(texture_, &from, &pixels, &pitch) != 0) return nullptr;
  const PixelView view{static_cast<const std::uint32_t*>(pixels), from.w, from.h, pitch / 4};
  const std::vector<std::uint32_t> resized = resampleArgb(view, w, h);
  SDL_UnlockTexture(texture_);

  SDL_Texture* scaled = SDL_CreateTexture(renderer_, sheetFormat(), SDL_TEXTUREACCESS_STATIC, w, h);
  if (!scaled) return nullptr;
  SDL_UpdateTexture(scaled, nullptr, resized.data(), w * 4);
  SDL_SetTextureBlendMode(scaled, SDL_BLENDMODE_BLEND);
  scaled_.emplace(key, scaled);
  scaledPixels_ += static_cast<long long>(w) * h;
  return scaled;
}

}  // namespace tr::platform::sdl
