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
  bool hidden = false;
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

// Commands that never wait: the clock here is the real one, so advance, settle and drag, which
// wait in real time, would stop the page.
const std::set<std::string> kPageCommands = {"tap",   "touch", "key",     "scene",
                                             "texts", "dump",  "suspend", "resume"};

void step(void*) {
  const std::uint64_t framesBefore = host.runtime->framesRun();
  const double started = emscripten_get_now();
  host.runtime->step();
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
  if (!tr::web::kPageCommands.count(text.substr(0, text.find(' ')))) {
    EM_ASM({ console.warn("tessarune: not a page command: " + UTF8ToString($0)); }, line);
    return;
  }
  host.command(text);
}

EMSCRIPTEN_KEEPALIVE double tr_web_frames() {
  return tr::web::host.runtime ? static_cast<double>(tr::web::host.runtime->framesRun()) : 0;
}
}
