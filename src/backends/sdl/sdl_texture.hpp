// Pixels loaded into an SDL renderer. A texture may outlive the renderer (the game can hold a sheet
// after the backend is gone): SDL frees textures with their renderer, so we only destroy ours while
// the renderer still lives.
//
// On the software renderer a texture also keeps its frames resized to the sizes they are drawn
// at, each made once on first use (see resample.hpp), so drawing them is a 1:1 copy; a frame with
// no transparent pixel also gets a copy without alpha that draws as a plain copy, no blending.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <map>
#include <memory>
#include <tuple>
#include <vector>

#include "backends/sdl/owned_texture.hpp"
#include "platform/backend.hpp"

namespace tr::platform::sdl {

// The software renderer's sheets and their resized frames: alpha in the top byte (which is all the
// resampling needs to know). ABGR8888 rather than ARGB8888 because SDL's blitter takes a faster path
// for it onto the RGB888 screen.
inline Uint32 sheetFormat() { return SDL_PIXELFORMAT_ABGR8888; }
// Frames with no alpha: the headless screen's format and the still-group textures', so drawing
// one is a row-by-row memory copy.
inline Uint32 opaqueFormat() { return SDL_PIXELFORMAT_RGB888; }

class SdlTexture : public Texture {
 public:
  // `readable`: a streaming ARGB8888 texture whose pixels scaledFrame can read.
  SdlTexture(SDL_Renderer* renderer, SDL_Texture* texture, int w, int h, std::weak_ptr<RendererLife> life,
             bool readable = false)
      : renderer_(renderer),
        texture_(texture, life),
        width_(w),
        height_(h),
        readable_(readable),
        life_(std::move(life)),
        serial_(nextSerial()) {}
  ~SdlTexture() override;
  SdlTexture(const SdlTexture&) = delete;
  SdlTexture& operator=(const SdlTexture&) = delete;

  int pixelWidth() const override { return width_; }
  int pixelHeight() const override { return height_; }
  // nullptr once the renderer is gone.
  SDL_Texture* get() const { return texture_.get(); }
  // Never the same for two textures of one run, unlike their addresses: what the renderer's caches
  // name a sheet by.
  std::uint64_t serial() const { return serial_; }

  // The `source` rectangle of this texture resized to w x h, as a texture of its own; nullptr when
  // the pixels cannot be read (not readable, or the renderer is gone).
  SDL_Texture* scaledFrame(const SDL_Rect& source, int w, int h);
  // What to draw the `source` rectangle at w x h from, looked up once: with `opaqueWanted`, the
  // frame's copy without alpha when every pixel of it at that size is opaque (*opaque set: draw
  // its w x h top-left part, the texture may be wider); else
  // its resized frame, or nullptr when w x h is its own size (the sheet itself) or it cannot be read.
  SDL_Texture* frameFor(const SDL_Rect& source, int w, int h, bool opaqueWanted, bool* opaque);

 private:
  struct Sized {
    OwnedTexture blended;  // with alpha, blended when drawn
    OwnedTexture opaque;   // none of its pixels transparent: copied
    bool opaqueChecked = false;
  };
  static std::uint64_t nextSerial();
  Sized* sized(const SDL_Rect& source, int w, int h);
  bool resized(const SDL_Rect& source, int w, int h, std::vector<std::uint32_t>& out);
  void makeBlended(Sized& s, const SDL_Rect& source, int w, int h);
  void makeOpaque(Sized& s, const SDL_Rect& source, int w, int h);
  void dropScaledFrames();
  SDL_Renderer* renderer_;
  OwnedTexture texture_;
  int width_, height_;
  bool readable_;
  std::weak_ptr<RendererLife> life_;
  std::uint64_t serial_;
  using Key = std::tuple<int, int, int, int, int, int>;  // source x, y, w, h; size w, h
  std::map<Key, Sized> scaled_;
  long long scaledPixels_ = 0;
};

}  // namespace tr::platform::sdl
