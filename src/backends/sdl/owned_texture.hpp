// Owns one SDL texture: the only place the SDL side destroys one. A handle made with the
// renderer's life (see RendererLife) destroys its texture only while the renderer lives, since SDL
// frees every texture with its renderer; one made without it is for holders that the renderer
// outlives (the display renderer's caches).
#pragma once

#include <SDL.h>

#include <memory>
#include <utility>

namespace tr::platform::sdl {

// Shared by the renderer's owner and every texture; expired once the renderer is destroyed.
struct RendererLife {};

class OwnedTexture {
 public:
  OwnedTexture() = default;
  explicit OwnedTexture(SDL_Texture* texture) : texture_(texture) {}
  OwnedTexture(SDL_Texture* texture, std::weak_ptr<RendererLife> life)
      : texture_(texture), life_(std::move(life)), bound_(true) {}
  OwnedTexture(OwnedTexture&& o) noexcept
      : texture_(std::exchange(o.texture_, nullptr)), life_(std::move(o.life_)), bound_(o.bound_) {}
  OwnedTexture& operator=(OwnedTexture&& o) noexcept {
    if (this != &o) {
      reset();
      texture_ = std::exchange(o.texture_, nullptr);
      life_ = std::move(o.life_);
      bound_ = o.bound_;
    }
    return *this;
  }
  OwnedTexture(const OwnedTexture&) = delete;
  OwnedTexture& operator=(const OwnedTexture&) = delete;
  ~OwnedTexture() { reset(); }

  // nullptr when there is none, or its renderer is gone.
  SDL_Texture* get() const { return bound_ && life_.expired() ? nullptr : texture_; }
  explicit operator bool() const { return get() != nullptr; }
  void reset() {
    if (texture_ && !(bound_ && life_.expired())) SDL_DestroyTexture(texture_);
    texture_ = nullptr;
  }

 private:
  SDL_Texture* texture_ = nullptr;
  std::weak_ptr<RendererLife> life_;
  bool bound_ = false;
};

}  // namespace tr::platform::sdl
