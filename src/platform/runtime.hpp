// The engine the game runs on: one event thread, one clock. The game gets a Runtime passed in
// (never a global), so tests can run two side by side.
//
// A loop pass: gather input, deliver finished network requests and sound completions, run due
// timers, then on frame boundaries (30 a second) step transitions and physics, call the frame
// listeners and draw. Under the virtual clock, advance() moves time to each timer's exact due time
// and each frame boundary in turn.
//
// A resize (a window dragged, a phone turned) is laid out once it has rested kRelayoutDelayMs of the
// clock: the content area is worked out again by the game's rule, the layout listeners run, and
// the current scene is shown again with its parameters (a new visit, as a relaunch would start it).
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/audio.hpp"
#include "platform/backend.hpp"
#include "platform/clock.hpp"
#include "platform/content_area.hpp"
#include "platform/device.hpp"
#include "platform/events.hpp"
#include "platform/files.hpp"
#include "platform/http.hpp"
#include "platform/image_sheet.hpp"
#include "platform/input.hpp"
#include "platform/physics.hpp"
#include "platform/scenes.hpp"
#include "platform/timers.hpp"
#include "platform/transitions.hpp"

namespace tr::platform {

struct RuntimeOptions {
  Clock clock = Clock::real();
  ContentArea area;
  ContentRule contentRule;  // empty: a resize keeps the content size and letterboxes it anew
  DeviceInfo device;
  std::string documentsDir;
  std::string assetsDir;
  bool renderEveryFrame = true;  // headless runs draw only for screenshots
};

class Runtime {
 public:
  static constexpr int kFrameRate = 30;  // frames a second
  static constexpr double kFrameMs = 1000.0 / kFrameRate;
  static constexpr double kRelayoutDelayMs = 250;  // a resize rests this long before the layout follows

  Runtime(RuntimeOptions options, std::unique_ptr<Backend> backend, std::unique_ptr<Http> http);
  ~Runtime();

  Clock& clock() { return clock_; }
  Timers& timers() { return timers_; }
  Transitions& transitions() { return transitions_; }
  AppEvents& events() { return events_; }
  SystemEvents& system() { return system_; }
  KeyEvents& keys() { return keys_; }
  FrameListeners& frames() { return frames_; }
  InputDispatcher& input() { return *input_; }
  SceneManager& scenes() { return *scenes_; }
  PhysicsWorld& physics() { return *physics_; }
  Audio& audio() { return backend_->audio(); }
  Http& http() { return *http_; }
  Backend& backend() { return *backend_; }
  const ContentArea& area() const { return area_; }
  const DeviceInfo& device() const { return device_; }
  const Files& files() const { return files_; }

  // The stage: the scene layer, then the overlay layer above it.
  Group& stage() { return *stage_; }
  Group& sceneLayer() { return *sceneLayer_; }
  Group& overlayLayer() { return *overlayLayer_; }

  // Loads an image sheet; `variants` picks the resolution variant for the device's scale.
  // nullptr (and `error`) when the image cannot be read.
  std::shared_ptr<ImageSheet> loadImageSheet(const std::string& pathWithoutExtension, SheetDescription desc,
                                             bool variants, std::string* error = nullptr);
  // Starts decoding, in the background, the image files loadImageSheet will read for these sheets.
  void prefetchImageSheets(const std::vector<std::string>& pathsWithoutExtension, bool variants);

  void pass();  // one loop pass at the clock's now (frame work when one is due)
  // The main loop's step, which the backend's loop calls: a pass, then how long the loop may idle
  // (ms) before the next frame or timer is due. A browser calls it once per animation frame and
  // never idles; the desktop loop waits that long for input.
  double step();
  // Passes at the clock's now, waiting in real time, until no request is in flight and every
  // completion is delivered, or maxRealMs has gone by; true when nothing is left in flight.
  bool settle(double maxRealMs);
  // Virtual clock: runs the loop for ms of virtual time, stopping at each timer's due time and at
  // each frame boundary, and tells the audio how much time passed.
  void advance(double ms);
  void runUntilQuit();  // real clock: the window's loop
  void quit() { quit_ = true; }
  bool quitting() const { return quit_; }
  void touch(const RawTouch& t);      // injects a touch (the driver); dispatched at once
  void key(const std::string& name);  // a key press (driver, window): a shortcut's tap, else the listeners
  // The screen or window is now this many pixels; `insetPixels`: its safe-area insets in pixels,
  // when the device says (else they keep their size in pixels). Laid out once it has rested.
  void resize(int pixelWidth, int pixelHeight, std::optional<Insets> insetPixels = std::nullopt);
  // Runs after the content area changed the layout and before the current scene is shown again
  // (the game works its layout metrics out again there).
  ListenerId addLayoutListener(std::function<void()> listener);
  void removeLayoutListener(ListenerId id);
  void suspend();  // what the OS does when the app goes to the background
  void resume();
  bool screenshot(const std::string& path, std::string* error = nullptr);

  std::uint64_t framesRun() const { return frames_run_; }
  // Frames drawn in the window: only those where the stage changed or the window asked for one.
  std::uint64_t framesDrawn() const { return framesDrawn_; }
  // Frame boundaries the loop was too late for and skipped (a slow frame, or a stalled process).
  std::uint64_t framesMissed() const { return framesMissed_; }

 private:
  void frame();
  bool frameNeedsDrawing();
  void relayout();
  // The resolutions loadImageSheet tries: the variant for the device's scale, then each lower one,
  // the base image last.
  std::vector<ImageVariant> sheetVariants(bool variants) const;
  Clock clock_;
  Timers timers_;
  Transitions transitions_;
  // The scene manager's own fades: the game's "cancel every transition" must not strand a scene change.
  Transitions sceneTransitions_;
  AppEvents events_;
  SystemEvents system_;
  KeyEvents keys_;
  FrameListeners frames_;
  ContentArea area_;
  ContentRule contentRule_;
  // The image variants follow the first content area: the files of one scale are what a browser
  // downloaded, and a sheet already made is not made again for a new size.
  double imageScale_;
  struct PendingResize {
    int pixelWidth, pixelHeight;
    std::optional<Insets> insetPixels;
    double atMs;
  };
  std::optional<PendingResize> resize_;
  std::vector<std::pair<ListenerId, std::function<void()>>> layoutListeners_;
  ListenerId nextLayoutListener_ = 1;
  DeviceInfo device_;
  Files files_;
  bool renderEveryFrame_;
  std::unique_ptr<Backend> backend_;
  std::unique_ptr<Http> http_;
  std::unique_ptr<PhysicsWorld> physics_;
  std::shared_ptr<Group> stage_, sceneLayer_, overlayLayer_;
  std::unique_ptr<InputDispatcher> input_;
  std::unique_ptr<SceneManager> scenes_;
  double nextFrameMs_ = 0;
  std::uint64_t frameIndex_ = 0;  // the next frame boundary is frameIndex_ * 1000 / 30 ms
  std::uint64_t frames_run_ = 0;
  std::uint64_t framesDrawn_ = 0;
  std::uint64_t framesMissed_ = 0;
  std::uint64_t lastSignature_ = 0;
  bool repaint_ = false;  // the window lost its pixels (exposed, resized, shown again)
  bool quit_ = false;
};

// A Runtime on the headless backend, its offscreen surface the content area's pixel size (tests,
// benchmarks, tools), with the build's Http unless one is given. Throws std::runtime_error when the
// backend cannot start. Defined in backends/headless: only a program linking it has it.
std::unique_ptr<Runtime> makeHeadlessRuntime(RuntimeOptions options, std::unique_ptr<Http> http = nullptr);

}  // namespace tr::platform
