#include "app/driver.hpp"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <iostream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <vector>

#include "app/iso_time.hpp"

namespace tr::app {
namespace {

using platform::DisplayKind;
using platform::DisplayObject;
using platform::TouchPhase;

std::vector<std::string> words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> out;
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

bool number(const std::string& s, double& out) {
  try {
    std::size_t used = 0;
    out = std::stod(s, &used);
    return used == s.size() && std::isfinite(out);
  } catch (...) {
    return false;
  }
}

std::string fixed1(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.1f", std::abs(v) < 0.05 ? 0.0 : v);
  return buf;
}

const char* kindName(DisplayKind k) {
  switch (k) {
    case DisplayKind::group:
      return "group";
    case DisplayKind::image:
      return "image";
    case DisplayKind::rect:
      return "rect";
    case DisplayKind::circle:
      return "circle";
    case DisplayKind::line:
      return "line";
    case DisplayKind::polygon:
      return "polygon";
    case DisplayKind::scrollView:
      return "scrollView";
  }
  return "?";
}

// Visits every object front to back in drawing order; a text object is one entry, not its glyphs.
void walk(const DisplayObject& obj, const std::function<void(const DisplayObject&)>& visit) {
  visit(obj);
  if (obj.textContent()) return;
  if (auto* g = dynamic_cast<const platform::Group*>(&obj))
    for (const auto& child : g->children()) walk(*child, visit);
}

std::string baseName(const std::string& path) { return std::filesystem::path(path).stem().string(); }

}  // namespace

Driver::Driver(platform::Runtime& runtime, std::ostream& out) : rt_(runtime), out_(out) {}

void Driver::trace(const std::string& text) {
  out_ << std::llround(rt_.clock().processMs()) << ' ' << text << '\n';
  out_.flush();
}

void Driver::attachTrace() {
  rt_.scenes().onChange = [this](const std::string& what, const std::string& name) {
    trace(what + ' ' + name);
  };
  rt_.audio().onPlay = [this](const platform::Sound& s, double volume) {
    trace("sound " + baseName(s.path()) + ' ' + fixed1(volume * 100) + "%");
  };
  rt_.http().onSend = [this](platform::RequestId id, const std::string& method, const std::string& url) {
    trace("request " + std::to_string(id) + ' ' + method + ' ' + url);
  };
  rt_.http().onDone = [this](platform::RequestId id, const platform::HttpResult& r) {
    if (r.isError)
      trace("response " + std::to_string(id) + " error " + r.errorText);
    else
      trace("response " + std::to_string(id) + ' ' + std::to_string(r.status) + ' ' +
            std::to_string(r.response.size()) + " bytes");
  };
}

void Driver::advance(double ms) { rt_.advance(ms); }

void Driver::settle(double maxMs) {
  if (!rt_.settle(maxMs))
    trace("settle: " + std::to_string(rt_.http().inFlight()) + " requests still in flight");
}

void Driver::touch(TouchPhase phase, double x, double y, int id) { rt_.touch({phase, x, y, id}); }

void Driver::drag(double x1, double y1, double x2, double y2, double ms) {
  touch(TouchPhase::began, x1, y1);
  const int steps = std::max(1, static_cast<int>(std::ceil(ms / platform::Runtime::kFrameMs)));
  for (int i = 1; i <= steps; ++i) {
    advance(ms / steps);
    const double t = static_cast<double>(i) / steps;
    touch(TouchPhase::moved, x1 + (x2 - x1) * t, y1 + (y2 - y1) * t);
  }
  touch(TouchPhase::ended, x2, y2);
}

void Driver::listTexts() {
  walk(rt_.stage(), [this](const DisplayObject& obj) {
    auto text = obj.textContent();
    if (!text || !obj.isShownInTree()) return;
    const auto b = obj.contentBounds();
    trace("text " + fixed1((b.xMin + b.xMax) / 2) + ' ' + fixed1((b.yMin + b.yMax) / 2) + ' ' + *text);
  });
}

void Driver::dump() {
  walk(rt_.stage(), [this](const DisplayObject& obj) {
    const auto b = obj.contentBounds();
    nlohmann::json j;
    j["kind"] = obj.textContent() ? "text" : kindName(obj.kind());
    if (auto text = obj.textContent())
      j["text"] = *text;
    else if (obj.kind() == DisplayKind::image)
      j["frame"] = obj.name;
    else if (!obj.name.empty())
      j["name"] = obj.name;
    j["x"] = std::round(b.xMin * 10) / 10;
    j["y"] = std::round(b.yMin * 10) / 10;
    j["width"] = std::round(b.width() * 10) / 10;
    j["height"] = std::round(b.height() * 10) / 10;
    j["alpha"] = std::round(obj.alpha * 1000) / 1000;
    j["visible"] = obj.isShownInTree();
    trace("dump " + j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
  });
}

bool Driver::run(const std::string& rawLine) {
  std::string line = rawLine;
  if (auto hash = line.find('#'); hash == 0) return true;
  const auto w = words(line);
  if (w.empty()) return true;
  const std::string& cmd = w[0];
  auto bad = [&](const std::string& why) { trace("error " + cmd + ": " + why); };
  std::vector<double> n;
  auto numbers = [&](std::size_t from, std::size_t count) {
    n.clear();
    if (w.size() != from + count) return false;
    for (std::size_t i = from; i < w.size(); ++i) {
      double v;
      if (!number(w[i], v)) return false;
      n.push_back(v);
    }
    return true;
  };

  if (cmd == "quit") {
    trace("quit");
    return false;
  } else if (cmd == "clock") {
    auto t = w.size() == 2 ? parseIsoTime(w[1]) : std::nullopt;
    if (!t) return bad("expected an ISO 8601 date-time"), true;
    rt_.clock().setEpochSeconds(*t);
    if (onClockChanged) onClockChanged();
    trace("clock " + w[1]);
  } else if (cmd == "advance") {
    if (!numbers(1, 1) || n[0] < 0 || n[0] > 1e9) return bad("expected milliseconds (0 to 1e9)"), true;
    advance(n[0]);
  } else if (cmd == "settle") {
    double ms = settleDefaultMs;
    if (w.size() > 1) {
      if (!numbers(1, 1) || n[0] < 0 || n[0] > 600000)
        return bad("expected milliseconds (0 to 600000)"), true;
      ms = n[0];
    }
    settle(ms);
  } else if (cmd == "tap") {
    if (!numbers(1, 2)) return bad("expected X Y"), true;
    touch(TouchPhase::began, n[0], n[1]);
    touch(TouchPhase::ended, n[0], n[1]);
  } else if (cmd == "touch") {
    if (w.size() != 4 && w.size() != 5) return bad("expected began|moved|ended X Y [ID]"), true;
    TouchPhase phase;
    if (w[1] == "began")
      phase = TouchPhase::began;
    else if (w[1] == "moved")
      phase = TouchPhase::moved;
    else if (w[1] == "ended")
      phase = TouchPhase::ended;
    else if (w[1] == "cancelled")
      phase = TouchPhase::cancelled;
    else
      return bad("unknown phase " + w[1]), true;
    if (!numbers(2, w.size() - 2)) return bad("expected X Y [ID]"), true;
    int id = 0;  // the mouse's
    if (w.size() == 5) {
      if (n[2] < 0 || n[2] > 1000 || n[2] != std::floor(n[2]))
        return bad("expected a touch id 0 to 1000"), true;
      id = static_cast<int>(n[2]);
    }
    touch(phase, n[0], n[1], id);
  } else if (cmd == "drag") {
    if (!numbers(1, 5) || n[4] < 0 || n[4] > 600000) return bad("expected X1 Y1 X2 Y2 MS"), true;
    drag(n[0], n[1], n[2], n[3], n[4]);
  } else if (cmd == "echo") {
    trace("echo " + (w.size() > 1 ? line.substr(line.find(w[1]))
                                  : std::string()));  // a marker for whoever reads the trace
  } else if (cmd == "key") {
    if (w.size() != 2) return bad("expected a key: A..Z, Backspace, Return, Space"), true;
    std::string key = w[1];
    if (key.size() == 1 && key[0] >= 'a' && key[0] <= 'z') key[0] = static_cast<char>(key[0] - 'a' + 'A');
    trace("key " + key);
    rt_.key(key);
  } else if (cmd == "suspend") {
    rt_.suspend();
    trace("suspended");
  } else if (cmd == "resume") {
    rt_.resume();
    trace("resumed");
  } else if (cmd == "scene") {
    auto overlay = rt_.scenes().overlayName();
    const auto current = rt_.scenes().currentSceneName();
    trace("scene " + (current.empty() ? std::string("none") : current) + " overlay " +
          overlay.value_or("none"));
  } else if (cmd == "texts") {
    listTexts();
  } else if (cmd == "dump") {
    dump();
  } else if (cmd == "screenshot") {
    if (w.size() != 2) return bad("expected PATH"), true;
    std::string error;
    if (rt_.screenshot(w[1], &error))
      trace("screenshot " + w[1]);
    else
      bad(error.empty() ? "could not write " + w[1] : error);
  } else {
    trace("error unknown command: " + cmd);
  }
  return true;
}

void Driver::runScript(std::istream& in) {
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!run(line)) return;
  }
}

}  // namespace tr::app
