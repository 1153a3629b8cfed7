// The SDL2 backend: a window with an accelerated (or software) renderer and the mixer. It draws
// with the same DisplayRenderer as the headless backend (backends/headless), so the software window
// and the headless surface hold the same pixels. In a browser the window is the page's canvas.
#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "backends/sdl/display_dpi.hpp"
#include "backends/sdl/mixer_device.hpp"
#include "backends/sdl/sdl_audio.hpp"
#include "backends/sdl/sdl_events.hpp"
#include "backends/sdl/sdl_images.hpp"
#include "backends/sdl/sdl_renderer.hpp"
#include "backends/sdl/sdl_texture.hpp"
#include "backends/sdl/window_size.hpp"
#include "platform/backend.hpp"

namespace tr::platform {
namespace {

using sdl::DisplayRenderer;
using sdl::EventTranslator;
using sdl::MixerAudio;
using sdl::MixerDevice;
using sdl::RendererLife;
using sdl::WindowSize;

void setError(std::string* error, const std::string& text) {
  if (error) *error = text;
}

using sdl::glCanOnlyBeSoftware;
using sdl::glIsSoftware;

class SdlBackend : public Backend {
 public:
  ~SdlBackend() override;

  static std::unique_ptr<Backend> create(const BackendOptions& options, std::string* error);

  bool headless() const override { return false; }
  bool supportsHighPrecisionShaders() const override { return !software_; }
  std::shared_ptr<Texture> loadTexture(const std::string& path, std::string* error) override;
  void prefetchImages(const std::vector<std::string>& paths) override;
  void render(const Group& stage, const ContentArea& area) override;
  bool screenshot(const Group& stage, const ContentArea& area, const std::string& path,
                  std::string* error) override;
  std::vector<BackendEvent> pollEvents(const ContentArea& area) override;
  void waitMs(double ms) override;
  Audio& audio() override { return *audio_; }

 private:
  SdlBackend() = default;
  bool openVideo(const BackendOptions& options, std::string* error);
  bool openAudio(std::string* error);
  void startOpeningAudio();
  double pixelsPerWindowUnit() const;
  std::optional<WindowSize> usableArea() const;
  double displayScale() const;  // window pixels per phone pixel, from the display's DPI
  void setWindowIcon(const std::string& path);
  void toggleFullscreen();
  WindowSize firstWindowSize(const BackendOptions& options) const;
  // The content area as it sits in the window now: the player may have resized it.
  ContentArea inWindow(const ContentArea& area) const;
  void drawInWindow(const Group& stage, const ContentArea& area);

  bool videoInit_ = false;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  bool software_ = true;
  std::shared_ptr<RendererLife> life_;
  std::unique_ptr<DisplayRenderer> drawer_;
  std::unique_ptr<Audio> audio_;
  EventTranslator events_;
  bool repaintDue_ = false;     // a frame was left undrawn while the window was hidden
  WindowSize phone_;            // the screen the window stands for
  std::string windowSizeFile_;  // where a size the player chose is kept
  // Decodes started by prefetchImages, by path; loadTexture takes its entry out.
  sdl::PrefetchedImages prefetched_;
  std::future<MixerAudio::OpenedDevice> audioOpening_;  // the sound device, opening while the window is made
};

std::unique_ptr<Backend> SdlBackend::create(const BackendOptions& options, std::string* error) {
  std::unique_ptr<SdlBackend> backend(new SdlBackend());
  if (!backend->openVideo(options, error) || !backend->openAudio(error)) return nullptr;
  return backend;
}

bool SdlBackend::openVideo(const BackendOptions& options, std::string* error) {
  if (options.pixelWidth <= 0 || options.pixelHeight <= 0) {
    setError(error, "bad pixel size " + std::to_string(options.pixelWidth) + "x" +
                        std::to_string(options.pixelHeight));
    return false;
  }
  const char* asked = SDL_getenv("SDL_VIDEODRIVER");
  if (!sdl::startVideo(false, error)) {
    if (error) *error = "no display (" + *error + "); --headless runs without one";
    return false;
  }
  videoInit_ = true;
  if (const char* driver = SDL_GetCurrentVideoDriver();
      (!asked || !*asked) && driver &&
      (std::string(driver) == "offscreen" || std::string(driver) == "dummy")) {
    // SDL falls back to drawing nowhere when it finds no display: a window nobody sees.
    setError(error,
             "no display (DISPLAY and WAYLAND_DISPLAY name none that answers); --headless runs without one");
    return false;
  }

  startOpeningAudio();
  phone_ = {options.pixelWidth, options.pixelHeight};
  windowSizeFile_ = options.windowSizeFile;
  WindowSize size = firstWindowSize(options);
  Uint32 flags = SDL_WINDOW_SHOWN | (options.fitToDisplay ? SDL_WINDOW_RESIZABLE : 0);
#ifdef __EMSCRIPTEN__
  // The page's canvas: its backing store follows the device pixel ratio, and the page's own CSS
  // sizes it (a size unlike the page's tells SDL so), following the browser's window from then on.
  flags |= SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  size = {1, 1};
#endif
  window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                             size.width, size.height, flags);
  if (!window_) {
    setError(error, std::string("cannot open a window: ") + SDL_GetError());
    return false;
  }
  if (options.minimumContentWidth > 0 && options.minimumContentHeight > 0) {
    const WindowSize least = sdl::minimumWindow({options.minimumContentWidth, options.minimumContentHeight},
                                                displayScale(), usableArea());
    SDL_SetWindowMinimumSize(window_, least.width, least.height);
  }
  setWindowIcon(options.iconFile);
  // Without direct rendering the GL renderer would be thrown away below: not made at all, it
  // costs nothing (loading llvmpipe and making a context take about 90 ms).
  const bool glWorthTrying =
      !options.softwareRenderer && (options.acceleratedOnSoftwareGl || !glCanOnlyBeSoftware(window_));
  if (glWorthTrying) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED);
  if (renderer_ && !options.acceleratedOnSoftwareGl && glIsSoftware(renderer_)) {
    // GL drawn by the CPU (llvmpipe) is slower than our own software path, which also caches
    // the still background: take that instead.
    SDL_DestroyRenderer(renderer_);
    renderer_ = nullptr;
  }
  if (!renderer_) {
    // Left to itself SDL hands a software frame to GL as a texture, which on llvmpipe costs more
    // than drawing it did: the window's own framebuffer (shared memory on X11) is one copy.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
  }
  if (!renderer_) {
    setError(error, std::string("cannot create a renderer: ") + SDL_GetError());
    return false;
  }
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
  SDL_RendererInfo info;
  software_ = SDL_GetRendererInfo(renderer_, &info) != 0 || (info.flags & SDL_RENDERER_SOFTWARE) != 0;
  prefetched_.setArgb(software_);
  life_ = std::make_shared<RendererLife>();
  drawer_ = std::make_unique<DisplayRenderer>(renderer_);
  return true;
}

std::optional<WindowSize> SdlBackend::usableArea() const {
  SDL_Rect bounds;
  if (SDL_GetDisplayUsableBounds(0, &bounds) != 0) return std::nullopt;
  return WindowSize{bounds.w, bounds.h};
}

double SdlBackend::displayScale() const { return sdl::dpiScale(sdl::displayDpi()); }

void SdlBackend::setWindowIcon(const std::string& path) {
  if (path.empty()) return;
  SDL_Surface* icon = IMG_Load(path.c_str());
  if (!icon) {
    SDL_Log("no window icon (%s)", IMG_GetError());
    return;
  }
  SDL_SetWindowIcon(window_, icon);
  SDL_FreeSurface(icon);
}

WindowSize SdlBackend::firstWindowSize(const BackendOptions& options) const {
  const WindowSize phone{options.pixelWidth, options.pixelHeight};
  if (!options.fitToDisplay) return phone;
  const std::optional<WindowSize> usable = usableArea();
  // A phone pixel is a desktop pixel at 96 dpi; a denser display gets as many more.
  const WindowSize fitted = fitWindow(sdl::scaled(phone, displayScale()), usable);
  if (auto chosen = sdl::readWindowSize(options.windowSizeFile, phone)) {
    // What the player chose last time, as long as it still fits this display.
    if (!usable || (chosen->width <= usable->width && chosen->height <= usable->height)) return *chosen;
  }
  return fitted;
}

ContentArea SdlBackend::inWindow(const ContentArea& area) const {
  if (!window_) return area;
  int w = 0, h = 0;
  if (SDL_GetRendererOutputSize(renderer_, &w, &h) != 0 || w <= 0 || h <= 0 ||
      (w == area.pixelWidth && h == area.pixelHeight))
    return area;
  return letterbox(area.width, area.height, w, h);
}

void SdlBackend::startOpeningAudio() {
#ifndef __EMSCRIPTEN__
  // Finding that there is no sound server or card can take a tenth of a second: it runs on a
  // thread of its own, waited for only by the first sound loaded or played. The driver hint's
  // entry exists before the thread starts, so that the thread only changes its value, which
  // nothing here reads.
  SDL_SetHint(SDL_HINT_AUDIODRIVER, "");
  audioOpening_ = std::async(std::launch::async, [] {
    MixerAudio::OpenedDevice opened;
    opened.device = MixerDevice::open(false, &opened.error);
    return opened;
  });
#endif
}

bool SdlBackend::openAudio(std::string* error) {
  std::shared_future<MixerAudio::OpenedDevice> opening;
  if (audioOpening_.valid()) {
    opening = std::move(audioOpening_).share();  // waited for by the first sound loaded or played
  } else {
    MixerAudio::OpenedDevice opened;
    opened.device = MixerDevice::open(false, &opened.error);
    opening = MixerAudio::alreadyOpened(std::move(opened));
  }
  std::unique_ptr<MixerAudio> audio = MixerAudio::create(std::move(opening), error);
  if (!audio) return false;
  audio_ = std::move(audio);
  return true;
}

SdlBackend::~SdlBackend() {
  if (audioOpening_.valid()) audioOpening_.get();  // a window that failed: its device closes first
  prefetched_.discard();
  audio_.reset();
  drawer_.reset();
  life_.reset();  // textures still held elsewhere stop touching the renderer from here on
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (window_) SDL_DestroyWindow(window_);
  if (videoInit_) sdl::stopVideo();
}

void SdlBackend::prefetchImages(const std::vector<std::string>& paths) { prefetched_.start(paths); }

std::shared_ptr<Texture> SdlBackend::loadTexture(const std::string& path, std::string* error) {
  return sdl::makeSheetTexture(renderer_, prefetched_.take(path), path, software_, life_, error);
}

void SdlBackend::render(const Group& stage, const ContentArea& area) {
  if (window_ && (SDL_GetWindowFlags(window_) & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_HIDDEN))) {
    // Nobody sees it: draw nothing, and the whole frame again once the window is back.
    repaintDue_ = true;
    return;
  }
  drawInWindow(stage, area);
  SDL_RenderPresent(renderer_);
}

void SdlBackend::drawInWindow(const Group& stage, const ContentArea& area) {
  const ContentArea shown = inWindow(area);
  drawer_->draw(stage, shown);
  int w = 0, h = 0;
  if (SDL_GetRendererOutputSize(renderer_, &w, &h) != 0) return;
  // The game sees only its own screen (a column of a wide window, say); what it draws beyond that,
  // a line scrolling in from the side, is not for the bars.
  const int x0 = static_cast<int>(std::lround(shown.offsetX + area.screenOriginX() * shown.scale));
  const int y0 = static_cast<int>(std::lround(shown.offsetY + area.screenOriginY() * shown.scale));
  const int x1 = x0 + static_cast<int>(std::lround(area.actualWidth() * shown.scale));
  const int y1 = y0 + static_cast<int>(std::lround(area.actualHeight() * shown.scale));
  std::vector<SDL_Rect> bars;
  if (x0 > 0) bars.push_back({0, 0, x0, h});
  if (x1 < w) bars.push_back({x1, 0, w - x1, h});
  if (y0 > 0) bars.push_back({0, 0, w, y0});
  if (y1 < h) bars.push_back({0, y1, w, h - y1});
  if (bars.empty()) return;
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
  SDL_RenderFillRects(renderer_, bars.data(), static_cast<int>(bars.size()));
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
}

bool SdlBackend::screenshot(const Group& stage, const ContentArea& area, const std::string& path,
                            std::string* error) {
  drawInWindow(stage, area);
  const bool ok = sdl::writeFramePng(renderer_, path, error);
  SDL_RenderPresent(renderer_);
  return ok;
}

double SdlBackend::pixelsPerWindowUnit() const {
  if (!window_) return 1;
  int ww = 0, wh = 0, pw = 0, ph = 0;
  SDL_GetWindowSize(window_, &ww, &wh);
  SDL_GetRendererOutputSize(renderer_, &pw, &ph);
  return ww > 0 && pw > 0 ? static_cast<double>(pw) / ww : 1;
}

std::vector<BackendEvent> SdlBackend::pollEvents(const ContentArea& area) {
  std::vector<BackendEvent> out;
  const double k = pixelsPerWindowUnit();
  const ContentArea shown = inWindow(area);
  bool resized = false, exposed = false;
  SDL_Event event;
  while (SDL_PollEvent(&event)) {
    if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) resized = true;
    if (event.type == SDL_WINDOWEVENT) {
      const Uint8 w = event.window.event;
      exposed = exposed || w == SDL_WINDOWEVENT_EXPOSED || w == SDL_WINDOWEVENT_SHOWN ||
                w == SDL_WINDOWEVENT_RESTORED || w == SDL_WINDOWEVENT_MAXIMIZED ||
                w == SDL_WINDOWEVENT_SIZE_CHANGED;
    }
    if (window_ && EventTranslator::isFullscreenToggle(event)) toggleFullscreen();
    if (auto e = events_.translate(event, shown, k)) out.push_back(*e);
  }
  // Only the normal size is kept: a maximised or fullscreen window is not the size to open at.
  constexpr Uint32 kNotNormal = SDL_WINDOW_FULLSCREEN | SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_MAXIMIZED |
                                SDL_WINDOW_MINIMIZED | SDL_WINDOW_HIDDEN;
  if (resized && window_) {
    // Kept once per batch of events: dragging a corner sends many.
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    // SDL's flags show a fullscreen of its own, not one the window manager chose.
    std::optional<WindowSize> display;
    SDL_Rect bounds;
    if (SDL_GetDisplayBounds(std::max(0, SDL_GetWindowDisplayIndex(window_)), &bounds) == 0)
      display = WindowSize{bounds.w, bounds.h};
    if (sdl::isNormalSize({w, h}, SDL_GetWindowFlags(window_) & kNotNormal, display))
      sdl::writeWindowSize(windowSizeFile_, phone_, {w, h});
  }
  // The size it draws at now, in pixels, for the game to lay itself out again (once per batch).
  if (int w = 0, h = 0;
      resized && window_ && SDL_GetRendererOutputSize(renderer_, &w, &h) == 0 && w > 0 && h > 0) {
    BackendEvent e{BackendEvent::Type::resize, {}};
    e.pixelWidth = w;
    e.pixelHeight = h;
    out.push_back(e);
  }
  const bool hidden = window_ && (SDL_GetWindowFlags(window_) & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_HIDDEN));
  if (window_ && (exposed || (repaintDue_ && !hidden))) {
    out.push_back(BackendEvent{BackendEvent::Type::expose, {}});
    repaintDue_ = false;
  }
  return out;
}

void SdlBackend::toggleFullscreen() {
  const bool full = SDL_GetWindowFlags(window_) & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_FULLSCREEN_DESKTOP);
  if (SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP) != 0)
    SDL_Log("cannot change to or from fullscreen: %s", SDL_GetError());
}

void SdlBackend::waitMs(double ms) {
  if (!(ms > 0)) return;
  SDL_WaitEventTimeout(nullptr, static_cast<int>(std::ceil(ms)));
}

}  // namespace

std::unique_ptr<Backend> makeSdlBackend(const BackendOptions& options, std::string* error) {
  return SdlBackend::create(options, error);
}

}  // namespace tr::platform
