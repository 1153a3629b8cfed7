// What a backend gives the platform: pixels from files, drawing of the display tree, input, sound.
// Two backends: a real window (SDL2, also the canvas of the browser build) and headless (SDL's
// offscreen software renderer, no window, sounds recorded instead of played), each in its own
// library. Only backend code includes SDL headers.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/audio.hpp"
#include "platform/content_area.hpp"
#include "platform/display.hpp"
#include "platform/input.hpp"

namespace tr::platform {

class Texture {
 public:
  virtual ~Texture() = default;
  virtual int pixelWidth() const = 0;
  virtual int pixelHeight() const = 0;
};

struct BackendEvent {
  enum class Type { touch, quit, suspend, resume, key, wheel, expose, resize } type;
  RawTouch touch{};    // for touch events, already in content units; for the wheel, where the pointer is
  std::string key{};   // for key presses: "A".."Z", "Backspace", "Return", "Space", "Escape", "Ctrl+H"...
  double wheelDy = 0;  // for the wheel: content units to scroll, positive towards the end
  int pixelWidth = 0, pixelHeight = 0;  // for a resize: the size the window now draws at, in pixels
};

struct BackendOptions {
  int pixelWidth = 640, pixelHeight = 960;  // the phone's screen: the offscreen surface, the window's shape
  bool softwareRenderer = false;            // window only; headless is always software
  bool acceleratedOnSoftwareGl = false;     // window only: GL even when the CPU draws it (llvmpipe)
  // Window only: open no larger than the display's usable area (keeping the shape), resizable,
  // at the size last chosen when `windowSizeFile` holds one for this screen size.
  bool fitToDisplay = false;
  std::string windowSizeFile;  // empty: the chosen size is not kept
  std::string iconFile;        // the window's icon (PNG); empty or unreadable: none
  // Window only: the content area in content units; the window never gets smaller than it at one
  // pixel per unit (times the display's DPI scale), where the smallest text stays readable. 0: no limit.
  int minimumContentWidth = 0, minimumContentHeight = 0;
  std::string title = "Tessarune";
};

class Backend {
 public:
  virtual ~Backend() = default;
  virtual bool headless() const = 0;
  // Whether the renderer runs high-precision fragment shaders (an accelerated one does).
  virtual bool supportsHighPrecisionShaders() const { return false; }

  // nullptr (and `error` set) when the file is missing or unreadable.
  virtual std::shared_ptr<Texture> loadTexture(const std::string& path, std::string* error = nullptr) = 0;
  // Starts decoding these image files off the event thread, so that a later loadTexture of one of
  // them only has to make the texture. A decode nobody asks for is dropped with the backend.
  virtual void prefetchImages(const std::vector<std::string>& paths) = 0;
  virtual void render(const Group& stage, const ContentArea& area) = 0;  // draws and presents a frame
  // Draws the stage and writes the frame as PNG; false (and `error`) when it cannot.
  virtual bool screenshot(const Group& stage, const ContentArea& area, const std::string& path,
                          std::string* error = nullptr) = 0;
  virtual std::vector<BackendEvent> pollEvents(const ContentArea& area) = 0;
  virtual void waitMs(double ms) = 0;  // idles the real loop until then or until input
  virtual Audio& audio() = 0;
};

// The SDL2 window backend (backends/sdl); `error` says why when it returns nullptr.
std::unique_ptr<Backend> makeSdlBackend(const BackendOptions& options, std::string* error = nullptr);
// The headless backend (backends/headless); `error` says why when it returns nullptr.
std::unique_ptr<Backend> makeHeadlessBackend(const BackendOptions& options, std::string* error = nullptr);

}  // namespace tr::platform
