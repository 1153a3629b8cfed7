// What the window and the headless backend do alike with an SDL renderer: start SDL's video on a
// driver, decode image files (on any thread), make sheet textures, and read a drawn frame back
// into a PNG file.
#pragma once

#include <SDL.h>

#include <future>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "backends/sdl/sdl_texture.hpp"

namespace tr::platform::sdl {

// Starts SDL's video and events on `driver` ("dummy" for headless, empty for the system's own)
// and SDL_image; false (and `error`) when they cannot, or when video already runs on the other
// kind of driver (SDL has one per process).
bool startVideo(bool dummyDriver, std::string* error);
void stopVideo();

// Pixels of an image file, or why there are none. Touches no renderer.
struct DecodedImage {
  SDL_Surface* surface = nullptr;
  std::string error;
};
// `argb`: converted to the software renderer's texture format here, so that making the texture
// is a plain copy.
DecodedImage decodeImage(const std::string& path, bool argb);

// Image files decoded ahead of their textures, each on a thread of its own (in a browser, which has
// no threads, when it is taken). What is never taken is freed with it.
class PrefetchedImages {
 public:
  explicit PrefetchedImages(bool argb = true) : argb_(argb) {}
  ~PrefetchedImages() { discard(); }
  PrefetchedImages(const PrefetchedImages&) = delete;
  PrefetchedImages& operator=(const PrefetchedImages&) = delete;

  void setArgb(bool argb) { argb_ = argb; }  // for the decodes started from now on
  void start(const std::vector<std::string>& paths);
  DecodedImage take(const std::string& path);  // the one started, or one decoded now
  void discard();                              // waits for and frees every one not taken

 private:
  bool argb_;
  std::unordered_map<std::string, std::future<DecodedImage>> pending_;
};

// A sheet texture made of a decoded image (the surface is freed); nullptr and `error` on failure.
std::shared_ptr<Texture> makeSheetTexture(SDL_Renderer* renderer, DecodedImage decoded,
                                          const std::string& path, bool software,
                                          const std::shared_ptr<RendererLife>& life, std::string* error);

// Reads the renderer's current frame and writes it as PNG (before it is presented).
bool writeFramePng(SDL_Renderer* renderer, const std::string& path, std::string* error);

}  // namespace tr::platform::sdl
