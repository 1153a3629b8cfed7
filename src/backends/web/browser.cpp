#include "backends/web/browser.hpp"

#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <cstdint>
#include <memory>
#include <set>

namespace tr::web {
namespace {

struct Host {
  platform::Runtime* runtime = nullptr;
  std::function<void(const std::string&)> command;
  std::string scene;
  std::string overlay;
  bool hidden = false;
  double lastRealMs = -1;                 // the page's time at the last step (a virtual clock follows it)
  int canvasWidth = 0, canvasHeight = 0;  // the canvas's backing store at the last step
  platform::ContentArea published;        // what Module.trArea last said
};
Host host;

// clang-format off
EM_JS(void, tr_open_url, (const char* urlText, const char* baseText), {
  const url = UTF8ToString(urlText);
  const base = UTF8ToString(baseText);
  const open = function() { window.open(url, "_blank", "noopener"); };
  if (base && url.startsWith(base) && navigator.share) {
    navigator.share({text : decodeURIComponent(url.slice(base.length).split("+").join(" "))}).catch(function(e) {
      if (!e || e.name !== "AbortError") open();
    });
  } else {
    open();
  }
});

// The browser's clipboard API where the page may use it, else the older copy command.
EM_JS(int, tr_copy_text, (const char* textUtf8), {
  const text = UTF8ToString(textUtf8);
  if (navigator.clipboard && navigator.clipboard.writeText) {
    navigator.clipboard.writeText(text).catch(function(e) { console.warn("tessarune: the clipboard said no: " + e); });
    return 1;
  }
  try {
    const area = document.createElement("textarea");
    area.value = text;
    area.style.position = "fixed";
    area.style.opacity = "0";
    document.body.appendChild(area);
    area.select();
    const copied = document.execCommand("copy");
    area.remove();
    return copied ? 1 : 0;
  } catch (e) {
    return 0;
  }
});
// clang-format on

// Commands that never wait: on the real clock advance, settle and drag wait in real time, which
// would stop the page. Under the page's virtual clock (?clock) advance and drag move it on at
// once, and clock sets it, as the driver's script does; settle waits in real time always.
const std::set<std::string> kPageCommands = {"tap",   "touch", "key",     "scene", "echo",
                                             "texts", "dump",  "suspend", "resume"};
const std::set<std::string> kVirtualClockCommands = {"advance", "drag", "clock"};

// Where content units land on the canvas, for the page and the tests' touches.
// clang-format off
EM_JS(void, tr_publish_area, (double w, double h, double scale, double offsetX, double offsetY, int pixelWidth,
                              int pixelHeight), {
  Module.trArea = {w : w, h : h, scale : scale, offsetX : offsetX, offsetY : offsetY, pixelWidth : pixelWidth,
                   pixelHeight : pixelHeight, dpr : window.devicePixelRatio || 1};
});
// clang-format on

void publishArea(const platform::ContentArea& a) {
  tr_publish_area(a.width, a.height, a.scale, a.offsetX, a.offsetY, a.pixelWidth, a.pixelHeight);
}

// The canvas's backing store changed (the page resized or the phone turned): the game lays itself
// out for it, with the page's safe-area insets in pixels.
void followCanvas() {
  const int w = EM_ASM_INT({ return Module.canvas.width; });
  const int h = EM_ASM_INT({ return Module.canvas.height; });
  if (w <= 0 || h <= 0 || (w == host.canvasWidth && h == host.canvasHeight)) return;
  const bool first = host.canvasWidth == 0;
  host.canvasWidth = w;
  host.canvasHeight = h;
  if (first) return;  // the size the game started at
  platform::Insets px;
  px.top = EM_ASM_DOUBLE({ return Module.trInsetPixels ? Module.trInsetPixels()[0] : 0; });
  px.left = EM_ASM_DOUBLE({ return Module.trInsetPixels ? Module.trInsetPixels()[1] : 0; });
  px.bottom = EM_ASM_DOUBLE({ return Module.trInsetPixels ? Module.trInsetPixels()[2] : 0; });
  px.right = EM_ASM_DOUBLE({ return Module.trInsetPixels ? Module.trInsetPixels()[3] : 0; });
  host.runtime->resize(w, h, px);
}

void step(void*) {
  const std::uint64_t framesBefore = host.runtime->framesRun();
  const double started = emscripten_get_now();
  // A virtual clock runs on with the page's time, as the real one would; advance jumps it ahead.
  platform::Clock& clock = host.runtime->clock();
  if (clock.isVirtual() && host.lastRealMs >= 0 && started > host.lastRealMs)
    clock.advanceMs(started - host.lastRealMs);
  host.lastRealMs = started;
  host.runtime->step();
  followCanvas();
  const platform::ContentArea& area = host.runtime->area();
  if (area.width != host.published.width || area.height != host.published.height ||
      area.pixelWidth != host.published.pixelWidth || area.pixelHeight != host.published.pixelHeight) {
    host.published = area;
    publishArea(area);
  }
  // How long the steps that drew a frame took, the last few hundred (the benchmark reads them).
  if (host.runtime->framesRun() != framesBefore)
    EM_ASM(
        {
          const f = Module.trFrameMs = Module.trFrameMs || [];
          f.push($0);
          if (f.length > 600) f.shift();
        },
        emscripten_get_now() - started);
  // Scene changes with the time they were first drawn, for the page's own use and the tests.
  const std::string now = host.runtime->scenes().currentSceneName();
  if (now != host.scene) {
    host.scene = now;
    EM_ASM(
        {
          (Module.trScenes = Module.trScenes || []).push([ performance.now(), UTF8ToString($0) ]);
        },
        now.c_str());
  }
  // Overlays (the how-to-play card, popups) the same way; "" when one closes.
  const std::string overlay = host.runtime->scenes().overlayName().value_or("");
  if (overlay != host.overlay) {
    host.overlay = overlay;
    EM_ASM(
        {
          (Module.trOverlays = Module.trOverlays || []).push([ performance.now(), UTF8ToString($0) ]);
        },
        overlay.c_str());
  }
}

EM_BOOL onVisibility(int, const EmscriptenVisibilityChangeEvent* e, void*) {
  const bool hidden = e->hidden != 0;
  if (hidden == host.hidden) return EM_TRUE;
  host.hidden = hidden;
  if (hidden) {
    host.runtime->suspend();
    host.runtime->pass();  // what the suspend asked for (a store write) happens now, not at the next frame
    emscripten_pause_main_loop();
  } else {
    emscripten_resume_main_loop();
    host.runtime->resume();
  }
  EM_ASM(
      {
        (Module.trLifecycle = Module.trLifecycle || []).push([
          performance.now(), $0 ? "suspend" : "resume"
        ]);
      },
      hidden);
  return EM_TRUE;
}

}  // namespace

void runInBrowser(platform::Runtime& runtime, std::function<void(const std::string&)> command) {
  host.runtime = &runtime;
  host.command = std::move(command);
  host.hidden = EM_ASM_INT({ return document.hidden ? 1 : 0; }) != 0;
  emscripten_set_visibilitychange_callback(nullptr, EM_FALSE, onVisibility);
  EM_ASM({
    Module.trCommand = function(line) { Module.ccall("tr_web_command", null, ["string"], [line]); };
    Module.trFrames = function() { return Module.ccall("tr_web_frames", "number", [], []); };
  });
  // 0: at the display's own rate (requestAnimationFrame); false: main() returns, the loop goes on.
  emscripten_set_main_loop_arg(step, nullptr, 0, EM_FALSE);
  if (host.hidden) emscripten_pause_main_loop();
}

void openInBrowser(const std::string& url, const std::string& shareBase) {
  tr_open_url(url.c_str(), shareBase.c_str());
}

bool copyToClipboard(const std::string& text) { return tr_copy_text(text.c_str()) != 0; }

}  // namespace tr::web

extern "C" {

EMSCRIPTEN_KEEPALIVE void tr_web_command(const char* line) {
  using tr::web::host;
  if (!host.runtime || !host.command || !line) return;
  const std::string text(line);
  const std::string name = text.substr(0, text.find(' '));
  const bool virtualClock = host.runtime->clock().isVirtual();
  if (!tr::web::kPageCommands.count(name) && !(virtualClock && tr::web::kVirtualClockCommands.count(name))) {
    EM_ASM({ console.warn("tessarune: not a page command: " + UTF8ToString($0)); }, line);
    return;
  }
  host.command(text);
}

EMSCRIPTEN_KEEPALIVE double tr_web_frames() {
  return tr::web::host.runtime ? static_cast<double>(tr::web::host.runtime->framesRun()) : 0;
}
}
