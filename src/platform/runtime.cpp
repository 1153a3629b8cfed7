#include "platform/runtime.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <stdexcept>
#include <thread>

#include "platform/draw_signature.hpp"
#include "platform/scroll_view.hpp"
#include "platform/shortcuts.hpp"

namespace tr::platform {

Runtime::Runtime(RuntimeOptions options, std::unique_ptr<Backend> backend, std::unique_ptr<Http> http)
    : clock_(options.clock),
      timers_(clock_),
      transitions_(clock_),
      sceneTransitions_(clock_),
      area_(options.area),
      contentRule_(std::move(options.contentRule)),
      imageScale_(options.area.scale),
      device_(std::move(options.device)),
      files_(std::move(options.documentsDir), std::move(options.assetsDir)),
      renderEveryFrame_(options.renderEveryFrame),
      backend_(std::move(backend)),
      http_(std::move(http)),
      physics_(makePhysicsWorld()),
      stage_(std::make_shared<Group>()),
      sceneLayer_(std::make_shared<Group>()),
      overlayLayer_(std::make_shared<Group>()) {
  // Both come from the program, which links only the backends it uses.
  if (!backend_) throw std::invalid_argument("Runtime needs a backend");
  if (!http_) throw std::invalid_argument("Runtime needs an Http");
  stage_->name = "stage";
  sceneLayer_->name = "scenes";
  overlayLayer_->name = "overlay";
  stage_->insert(sceneLayer_);
  stage_->insert(overlayLayer_);
  input_ = std::make_unique<InputDispatcher>(*stage_);
  scenes_ = std::make_unique<SceneManager>(*sceneLayer_, *overlayLayer_, timers_, sceneTransitions_, *input_);
  files_.ensureDocumentsDir();  // the stores write there from the first change on
  if (device_.identifier.empty()) {
    device_.identifier = loadOrMakeDeviceId(files_.documentPath("device_id"));
  }
  frameIndex_ = 0;
  nextFrameMs_ = clock_.processMs();
}

Runtime::~Runtime() {
  // Pending calls may hold display objects and scenes: let them go while everything is alive.
  timers_.cancelAll();
  transitions_.cancelAll();
  sceneTransitions_.cancelAll();
}

std::vector<ImageVariant> Runtime::sheetVariants(bool variants) const {
  std::vector<ImageVariant> order;
  // Without the variant on disk the next lower one still draws, only less sharply; the base last.
  const int best = variants ? chooseImageVariant(imageScale_).factor : 1;
  for (const ImageVariant& v : kImageVariants)
    if (v.factor <= best) order.push_back(v);
  return order;
}

std::shared_ptr<ImageSheet> Runtime::loadImageSheet(const std::string& pathWithoutExtension,
                                                    SheetDescription desc, bool variants,
                                                    std::string* error) {
  const std::string base = files_.assetPath(pathWithoutExtension);
  const std::vector<ImageVariant> order = sheetVariants(variants);
  for (const ImageVariant& v : order) {
    const bool last = &v == &order.back();
    if (auto tex = backend_->loadTexture(variantPath(base, v), last ? error : nullptr)) {
      return std::make_shared<ImageSheet>(std::move(tex), std::move(desc), v.factor);
    }
  }
  return nullptr;
}

void Runtime::prefetchImageSheets(const std::vector<std::string>& pathsWithoutExtension, bool variants) {
  const std::vector<ImageVariant> order = sheetVariants(variants);
  std::vector<std::string> paths;
  for (const std::string& path : pathsWithoutExtension) {
    const std::string base = files_.assetPath(path);
    // The file loadImageSheet will take: the first that exists, else the base image for its error.
    auto found = std::find_if(order.begin(), order.end(), [&](const ImageVariant& v) {
      std::error_code ec;
      return std::filesystem::is_regular_file(variantPath(base, v), ec);
    });
    paths.push_back(variantPath(base, found != order.end() ? *found : order.back()));
  }
  backend_->prefetchImages(paths);
}

void Runtime::pass() {
  for (const BackendEvent& ev : backend_->pollEvents(area_)) {
    switch (ev.type) {
      case BackendEvent::Type::touch:
        input_->dispatch(ev.touch, clock_.processMs());
        break;
      case BackendEvent::Type::quit:
        quit_ = true;
        break;
      case BackendEvent::Type::suspend:
        suspend();
        break;
      case BackendEvent::Type::resume:
        resume();
        break;
      case BackendEvent::Type::key:
        key(ev.key);
        break;
      case BackendEvent::Type::wheel:
        wheelScroll(*input_, {ev.touch.x, ev.touch.y}, ev.wheelDy);
        break;
      case BackendEvent::Type::expose:
        repaint_ = true;
        break;
      case BackendEvent::Type::resize:
        resize(ev.pixelWidth, ev.pixelHeight);
        break;
    }
  }
  if (resize_ && clock_.processMs() - resize_->atMs >= kRelayoutDelayMs) relayout();
  http_->poll();
  audio().deliverCompletions();
  timers_.runDue();
  if (clock_.processMs() >= nextFrameMs_) frame();
}

void Runtime::frame() {
  const double now = clock_.processMs();
  // The boundary after now; a real loop that fell behind skips the frames it missed.
  const std::uint64_t next = std::max<std::uint64_t>(
      frameIndex_ + 1, static_cast<std::uint64_t>(std::floor(now * kFrameRate / 1000)) + 1);
  framesMissed_ += next - (frameIndex_ + 1);
  frameIndex_ = next;
  // k * 1000 / rate rather than k * kFrameMs: whole seconds land exactly on a boundary.
  nextFrameMs_ = static_cast<double>(frameIndex_) * 1000.0 / kFrameRate;
  transitions_.step();
  sceneTransitions_.step();
  physics_->step(1.0 / kFrameRate);
  frames_.run(now);
  if (renderEveryFrame_ && frameNeedsDrawing()) {
    backend_->render(*stage_, area_);
    ++framesDrawn_;
  }
  ++frames_run_;
}

bool Runtime::frameNeedsDrawing() {
  // Timers, transitions and physics have had their say: if nothing on the stage moved, the frame
  // on screen is still right, unless the window lost it.
  const std::uint64_t signature = drawSignature(*stage_);
  const bool changed = repaint_ || framesDrawn_ == 0 || signature != lastSignature_;
  lastSignature_ = signature;
  repaint_ = false;
  return changed;
}

bool Runtime::settle(double maxRealMs) {
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::duration<double, std::milli>(maxRealMs);
  pass();
  while (http_->inFlight() > 0 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    pass();
  }
  pass();  // completions from the last poll may have asked for zero-delay work
  return http_->inFlight() == 0;
}

void Runtime::advance(double ms) {
  if (!clock_.isVirtual()) {
    const double end = clock_.processMs() + ms;
    while (!quit_ && clock_.processMs() < end) {
      pass();
      const double waitMs = std::min(end, nextFrameMs_) - clock_.processMs();
      if (waitMs > 0) backend_->waitMs(waitMs);
    }
    return;
  }
  const double end = clock_.processMs() + std::max(0.0, ms);
  pass();
  for (;;) {
    const double now = clock_.processMs();
    if (now >= end) break;
    double stop = std::min(end, nextFrameMs_);
    // A call still pending at now waits for the next stop; this keeps time moving.
    if (auto due = timers_.nextDueMs(); due && *due > now && *due < stop) stop = *due;
    clock_.advanceToMs(stop);
    audio().advanceMs(clock_.processMs() - now);
    pass();
  }
}

double Runtime::step() {
  pass();
  double wakeMs = nextFrameMs_;
  if (auto due = timers_.nextDueMs()) wakeMs = std::min(wakeMs, *due);
  return std::max(0.0, wakeMs - clock_.processMs());
}

void Runtime::runUntilQuit() {
  while (!quit_) {
    if (clock_.isVirtual()) {
      advance(kFrameMs);
      continue;
    }
    const double waitMs = step();
    if (waitMs > 0) backend_->waitMs(waitMs);
  }
}

void Runtime::touch(const RawTouch& t) { input_->dispatch(t, clock_.processMs()); }

void Runtime::key(const std::string& name) {
  // A key that presses a control on screen taps it; the others go to the key listeners.
  if (!pressShortcut(*input_, *stage_, name, clock_.processMs())) keys_.post(name);
}

void Runtime::resize(int pixelWidth, int pixelHeight, std::optional<Insets> insetPixels) {
  if (pixelWidth <= 0 || pixelHeight <= 0) return;
  resize_ = PendingResize{pixelWidth, pixelHeight, insetPixels, clock_.processMs()};
}

void Runtime::relayout() {
  const PendingResize r = *resize_;
  resize_.reset();
  const ContentSize content =
      contentRule_ ? contentRule_(r.pixelWidth, r.pixelHeight) : ContentSize{area_.width, area_.height};
  const int w = content.pixelWidth > 0 ? std::min(content.pixelWidth, r.pixelWidth) : r.pixelWidth;
  const int h = content.pixelHeight > 0 ? std::min(content.pixelHeight, r.pixelHeight) : r.pixelHeight;
  const ContentArea next = letterbox(content.width, content.height, w, h);
  const Insets old = device_.safeArea;
  Insets safe;
  if (r.insetPixels) {
    const Insets& px = *r.insetPixels;
    safe = {px.top / next.scale, px.left / next.scale, px.bottom / next.scale, px.right / next.scale};
  } else {
    const double k = area_.scale / next.scale;  // the same pixels in the new content units
    safe = {old.top * k, old.left * k, old.bottom * k, old.right * k};
  }
  auto differ = [](double a, double b) { return std::abs(a - b) > 0.01; };
  const bool laidOut = laysOutDifferently(area_, next) || differ(safe.top, old.top) ||
                       differ(safe.left, old.left) || differ(safe.bottom, old.bottom) ||
                       differ(safe.right, old.right);
  area_ = next;
  device_.safeArea = safe;
  device_.screenPixelWidth = r.pixelWidth;
  device_.screenPixelHeight = r.pixelHeight;
  repaint_ = true;
  if (!laidOut) return;
  for (const auto& [id, listener] : layoutListeners_) listener();
  scenes_->showAgain();
}

void Runtime::suspend() { system_.post(SystemEventType::applicationSuspend); }

void Runtime::resume() { system_.post(SystemEventType::applicationResume); }

bool Runtime::screenshot(const std::string& path, std::string* error) {
  return backend_->screenshot(*stage_, area_, path, error);
}

ListenerId Runtime::addLayoutListener(std::function<void()> listener) {
  layoutListeners_.emplace_back(nextLayoutListener_, std::move(listener));
  return nextLayoutListener_++;
}

void Runtime::removeLayoutListener(ListenerId id) {
  std::erase_if(layoutListeners_, [id](const auto& item) { return item.first == id; });
}

}  // namespace tr::platform
