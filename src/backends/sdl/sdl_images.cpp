#include "backends/sdl/sdl_images.hpp"

#include <SDL_image.h>

#include <filesystem>

namespace tr::platform::sdl {
namespace {

constexpr Uint32 kVideoSubsystems = SDL_INIT_VIDEO | SDL_INIT_EVENTS;

void setError(std::string* error, const std::string& text) {
  if (error) *error = text;
}

}  // namespace

bool startVideo(bool dummyDriver, std::string* error) {
  if (SDL_WasInit(SDL_INIT_VIDEO)) {
    const char* current = SDL_GetCurrentVideoDriver();
    const bool isDummy = current && std::string(current) == "dummy";
    if (isDummy != dummyDriver) {
      setError(error, std::string("SDL video already runs on the ") + (current ? current : "?") + " driver");
      return false;
    }
  } else if (dummyDriver) {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
  } else {
    SDL_ResetHint(SDL_HINT_VIDEODRIVER);
  }
  // The mouse is touch 0 and fingers are fingers: no synthetic copies of either.
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  if (SDL_InitSubSystem(kVideoSubsystems) != 0) {
    setError(error, std::string("cannot start SDL video: ") + SDL_GetError());
    return false;
  }
  IMG_Init(IMG_INIT_PNG);
  return true;
}

void stopVideo() {
  IMG_Quit();
  SDL_QuitSubSystem(kVideoSubsystems);
}

DecodedImage decodeImage(const std::string& path, bool argb) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return {nullptr, "image file not found: " + path};
  SDL_Surface* surface = IMG_Load(path.c_str());
  if (!surface) return {nullptr, "cannot read image " + path + ": " + IMG_GetError()};
  if (argb && surface->format->format != sheetFormat()) {
    SDL_Surface* converted = SDL_ConvertSurfaceFormat(surface, sheetFormat(), 0);
    SDL_FreeSurface(surface);
    if (!converted) return {nullptr, "cannot convert image " + path + ": " + SDL_GetError()};
    surface = converted;
  }
  return {surface, {}};
}

void PrefetchedImages::start(const std::vector<std::string>& paths) {
#ifdef __EMSCRIPTEN__
  constexpr auto kPolicy = std::launch::deferred;
#else
  constexpr auto kPolicy = std::launch::async;
#endif
  for (const std::string& path : paths)
    if (!pending_.count(path)) pending_.emplace(path, std::async(kPolicy, decodeImage, path, argb_));
}

DecodedImage PrefetchedImages::take(const std::string& path) {
  auto it = pending_.find(path);
  if (it == pending_.end()) return decodeImage(path, argb_);
  DecodedImage decoded = it->second.get();
  pending_.erase(it);
  return decoded;
}

void PrefetchedImages::discard() {
  for (auto& [path, decode] : pending_) SDL_FreeSurface(decode.get().surface);
  pending_.clear();
}

std::shared_ptr<Texture> makeSheetTexture(SDL_Renderer* renderer, DecodedImage decoded,
                                          const std::string& path, bool software,
                                          const std::shared_ptr<RendererLife>& life, std::string* error) {
  SDL_Surface* surface = decoded.surface;
  if (!surface) {
    setError(error, decoded.error);
    return nullptr;
  }
  const int w = surface->w, h = surface->h;
  SDL_Texture* texture = nullptr;
  if (software) {
    // Streaming, so the renderer can read the pixels back to make its resized frames.
    texture = SDL_CreateTexture(renderer, sheetFormat(), SDL_TEXTUREACCESS_STREAMING, w, h);
    if (texture && SDL_UpdateTexture(texture, nullptr, surface->pixels, surface->pitch) != 0) {
      SDL_DestroyTexture(texture);
      texture = nullptr;
    }
  } else {
    texture = SDL_CreateTextureFromSurface(renderer, surface);
  }
  SDL_FreeSurface(surface);
  if (!texture) {
    setError(error, "cannot make a texture of " + path + ": " + SDL_GetError());
    return nullptr;
  }
  SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
  // Smooth scaling on the GPU; the software renderer draws frames resized once with care instead
  // (the same pixels in a software window and headless).
  if (!software) SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
  return std::make_shared<SdlTexture>(renderer, texture, w, h, life, software);
}

bool writeFramePng(SDL_Renderer* renderer, const std::string& path, std::string* error) {
  int w = 0, h = 0;
  if (SDL_GetRendererOutputSize(renderer, &w, &h) != 0) {
    setError(error, std::string("cannot read the frame size: ") + SDL_GetError());
    return false;
  }
  SDL_Surface* shot = SDL_CreateRGBSurfaceWithFormat(0, w, h, 24, SDL_PIXELFORMAT_RGB24);
  if (!shot) {
    setError(error, std::string("cannot make a screenshot surface: ") + SDL_GetError());
    return false;
  }
  // Read before presenting: after a present the back buffer's contents are undefined.
  bool ok = SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_RGB24, shot->pixels, shot->pitch) == 0;
  if (!ok) {
    setError(error, std::string("cannot read the frame: ") + SDL_GetError());
  } else if (IMG_SavePNG(shot, path.c_str()) != 0) {
    setError(error, "cannot write " + path + ": " + IMG_GetError());
    ok = false;
  }
  SDL_FreeSurface(shot);
  return ok;
}

}  // namespace tr::platform::sdl
