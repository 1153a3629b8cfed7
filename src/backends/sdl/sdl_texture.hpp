// Pixels loaded into an SDL renderer. A texture may outlive the renderer (the game can hold a sheet
// after the backend is gone): SDL frees textures with their renderer, so we only destroy ours while
// the renderer still lives.
#pragma once

#include <SDL.h>

#include <memory>

#include "platform/backend.hpp"

namespace tr::platform::sdl {

// Shared by the renderer's owner and every texture; expired once the renderer is destroyed.
struct RendererLife {};

class SdlTexture : public Texture {
 public:
  SdlTexture(SDL_Texture* texture, int w, int h, std::weak_ptr<RendererLife> life)
      : texture_(texture), width_(w), height_(h), life_(std::move(life)) {}
  ~SdlTexture() override {
    if (!life_.expired()) SDL_DestroyTexture(texture_);
  }
  SdlTexture(const SdlTexture&) = delete;
  SdlTexture& operator=(const SdlTexture&) = delete;

  int pixelWidth() const override { return width_; }
  int pixelHeight() const override { return height_; }
  // nullptr once the renderer is gone.
  SDL_Texture* get() const { return life_.expired() ? nullptr : texture_; }

 private:
  SDL_Texture* texture_;
  int width_, height_;
  std::weak_ptr<RendererLife> life_;
};

}  // namespace tr::platform::sdl
