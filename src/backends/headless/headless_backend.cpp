// The headless backend: no window. SDL's dummy video driver and its software renderer draw into
// an offscreen surface of the phone's pixel size, with the same DisplayRenderer as a software
// window, so both hold the same pixels; sound is recorded on virtual time, not played (the mixer
// only decodes a sound to learn its length). Tests, benchmarks and the scripted driver run on it.
#include <SDL.h>

#include <future>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

#include "backends/headless/recorded_audio.hpp"
#include "backends/sdl/mixer_device.hpp"
#include "backends/sdl/sdl_events.hpp"
#include "backends/sdl/sdl_images.hpp"
#include "backends/sdl/sdl_renderer.hpp"
#include "platform/backend.hpp"
#include "platform/runtime.hpp"

namespace tr::platform {
namespace {

class HeadlessBackend : public Backend {
 public:
  ~HeadlessBackend() override {
    prefetched_.discard();
    audio_.reset();
    decoder_.reset();
    drawer_.reset();
    life_.reset();  // textures still held elsewhere stop touching the renderer from here on
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (surface_) SDL_FreeSurface(surface_);
    if (videoInit_) sdl::stopVideo();
  }

  static std::unique_ptr<Backend> create(const BackendOptions& options, std::string* error) {
    std::unique_ptr<HeadlessBackend> b(new HeadlessBackend());
    if (!b->open(options, error)) return nullptr;
    return b;
  }

  bool headless() const override { return true; }
  std::shared_ptr<Texture> loadTexture(const std::string& path, std::string* error) override {
    return sdl::makeSheetTexture(renderer_, prefetched_.take(path), path, true, life_, error);
  }
  void prefetchImages(const std::vector<std::string>& paths) override { prefetched_.start(paths); }
  void render(const Group& stage, const ContentArea& area) override {
    drawer_->draw(stage, area);
    SDL_RenderPresent(renderer_);
  }
  bool screenshot(const Group& stage, const ContentArea& area, const std::string& path,
                  std::string* error) override {
    drawer_->draw(stage, area);
    const bool ok = sdl::writeFramePng(renderer_, path, error);
    SDL_RenderPresent(renderer_);
    return ok;
  }
  // Events a test queued on SDL's queue, as a window's would arrive.
  std::vector<BackendEvent> pollEvents(const ContentArea& area) override {
    std::vector<BackendEvent> out;
    SDL_Event event;
    while (SDL_PollEvent(&event))
      if (auto e = events_.translate(event, area, 1)) out.push_back(*e);
    return out;
  }
  void waitMs(double ms) override {
    if (ms > 0) SDL_WaitEventTimeout(nullptr, static_cast<int>(ms + 0.999));
  }
  Audio& audio() override { return *audio_; }

 private:
  HeadlessBackend() = default;

  bool open(const BackendOptions& options, std::string* error) {
    if (options.pixelWidth <= 0 || options.pixelHeight <= 0) {
      if (error)
        *error = "bad pixel size " + std::to_string(options.pixelWidth) + "x" +
                 std::to_string(options.pixelHeight);
      return false;
    }
    if (!sdl::startVideo(true, error)) return false;
    videoInit_ = true;
    // The same pixel format as a window surface, so software drawing gives the same pixels.
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, options.pixelWidth, options.pixelHeight, 32,
                                              SDL_PIXELFORMAT_RGB888);
    if (surface_) renderer_ = SDL_CreateSoftwareRenderer(surface_);
    if (!renderer_) {
      if (error) *error = std::string("cannot create a renderer: ") + SDL_GetError();
      return false;
    }
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    life_ = std::make_shared<sdl::RendererLife>();
    drawer_ = std::make_unique<sdl::DisplayRenderer>(renderer_);
    drawer_->setTargetSurface(surface_);

    std::string why;
    decoder_ = sdl::MixerDevice::open(true, &why);
    std::shared_ptr<sdl::MixerDevice> decoder = decoder_;
    audio_ = std::make_unique<headless::RecordedAudio>(
        [decoder, why](const std::string& path, std::string* err) -> std::optional<double> {
          if (!decoder) {
            if (err) *err = "cannot decode " + path + ": " + why;
            return std::nullopt;
          }
          return decoder->durationMs(path, err);
        });
    return true;
  }

  bool videoInit_ = false;
  SDL_Surface* surface_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  std::shared_ptr<sdl::RendererLife> life_;
  std::unique_ptr<sdl::DisplayRenderer> drawer_;
  std::shared_ptr<sdl::MixerDevice> decoder_;
  std::unique_ptr<Audio> audio_;
  sdl::EventTranslator events_;
  // Decodes started by prefetchImages, by path; loadTexture takes its entry out.
  sdl::PrefetchedImages prefetched_;  // decoded for the software renderer's format
};

}  // namespace

std::unique_ptr<Backend> makeHeadlessBackend(const BackendOptions& options, std::string* error) {
  return HeadlessBackend::create(options, error);
}

std::unique_ptr<Runtime> makeHeadlessRuntime(RuntimeOptions options, std::unique_ptr<Http> http) {
  BackendOptions bo;
  bo.pixelWidth = options.area.pixelWidth;
  bo.pixelHeight = options.area.pixelHeight;
  std::string error;
  auto backend = makeHeadlessBackend(bo, &error);
  if (!backend) throw std::runtime_error("no headless backend: " + error);
  if (!http) http = makeHttp();
  return std::make_unique<Runtime>(std::move(options), std::move(backend), std::move(http));
}

}  // namespace tr::platform
