// Http in a browser: fetch(), with an AbortController for time-outs and cancels. Answers land in a
// queue on the page from the browser's event loop; poll() hands them to their callbacks in the
// order they finished, as the curl backend does, so a completion never runs inside request().
// A probe (kConnectOnly) is a HEAD request: a browser opens no bare connection, and any answer
// means the server is reachable.
#include <emscripten/emscripten.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "platform/http.hpp"

namespace {

// The page's side, in JavaScript.
// clang-format off
EM_JS(void, tr_http_start, (double id, const char* method, const char* url, double timeoutMs), {
  const H = Module.trHttp || (Module.trHttp = {open : new Map(), done : []});
  const m = UTF8ToString(method), u = UTF8ToString(url);
  const probe = m === "CONNECT";
  const ctl = new AbortController();
  let timedOut = false;
  const timer = setTimeout(function() { timedOut = true; ctl.abort(); }, timeoutMs);
  H.open.set(id, {ctl : ctl, timer : timer});
  const finish = function(r) {
    if (!H.open.has(id)) return;  // cancelled
    clearTimeout(timer);
    H.open.delete(id);
    r.id = id;
    H.done.push(r);
  };
  fetch(u, {method : probe ? "HEAD" : m, cache : "no-store", credentials : "same-origin", signal : ctl.signal})
    .then(function(resp) {
      if (probe) return finish({status : resp.status, body : new Uint8Array(0)});
      return resp.arrayBuffer().then(function(b) { finish({status : resp.status, body : new Uint8Array(b)}); });
    })
    .catch(function(e) {
      finish({error : timedOut ? "time-out after " + Math.round(timeoutMs) + " ms"
                               : "no answer (" + ((e && e.message) || e) + ")"});
    });
});

EM_JS(void, tr_http_cancel, (double id), {
  const H = Module.trHttp;
  if (!H) return;
  const r = H.open.get(id);
  if (r) {
    H.open.delete(id);
    clearTimeout(r.timer);
    r.ctl.abort();
  }
  H.done = H.done.filter(function(d) { return d.id !== id; });
});

// The next finished request: its id (0 when none), with its status and the lengths to copy.
EM_JS(double, tr_http_peek, (int* status, int* bodyBytes, int* errorBytes), {
  const H = Module.trHttp;
  if (!H || !H.done.length) return 0;
  const d = H.done[0];
  HEAP32[status >> 2] = d.status || 0;
  HEAP32[bodyBytes >> 2] = d.body ? d.body.length : 0;
  HEAP32[errorBytes >> 2] = d.error !== undefined ? lengthBytesUTF8(d.error) + 1 : 0;
  return d.id;
});

EM_JS(void, tr_http_take, (char* body, char* error, int errorBytes), {
  const d = Module.trHttp.done.shift();
  if (d.body && d.body.length) HEAPU8.set(d.body, body);
  if (d.error !== undefined) stringToUTF8(d.error, error, errorBytes);
});
// clang-format on

}  // namespace

namespace tr::backends::web {
namespace {

using platform::HttpResult;
using platform::RequestId;

constexpr int kMaxResponseBytes = 16 * 1024 * 1024;

class WebHttp final : public platform::Http {
 public:
  ~WebHttp() override {
    for (const auto& [id, done] : open_) tr_http_cancel(static_cast<double>(id));
  }

  RequestId request(const std::string& method, const std::string& url, double timeoutMs,
                    std::function<void(const HttpResult&)> onComplete) override {
    const RequestId id = nextId_++;
    open_.emplace(id, std::move(onComplete));
    if (onSend) onSend(id, method, url);
    if (method != "GET" && method != "POST" && method != platform::kConnectOnly) {
      refused_.emplace_back(id, "unsupported HTTP method: " + method);
    } else if (url.rfind("http://", 0) != 0 && url.rfind("https://", 0) != 0) {
      refused_.emplace_back(id, "not an http:// or https:// URL: " + url);
    } else {
      const double ms = std::isfinite(timeoutMs) ? std::clamp(timeoutMs, 1.0, 86'400'000.0) : 86'400'000.0;
      tr_http_start(static_cast<double>(id), method.c_str(), url.c_str(), ms);
    }
    return id;
  }

  void cancel(RequestId id) override {
    if (open_.erase(id)) tr_http_cancel(static_cast<double>(id));
    std::erase_if(refused_, [id](const auto& r) { return r.first == id; });
  }

  void poll() override {
    std::vector<std::pair<RequestId, HttpResult>> done;
    for (auto& [id, why] : refused_) {
      HttpResult r;
      r.isError = true;
      r.errorText = std::move(why);
      done.emplace_back(id, std::move(r));
    }
    refused_.clear();
    int status = 0, bodyBytes = 0, errorBytes = 0;
    while (const double next = tr_http_peek(&status, &bodyBytes, &errorBytes)) {
      HttpResult r;
      std::string body(static_cast<std::size_t>(std::max(0, bodyBytes)), '\0');
      std::string error(static_cast<std::size_t>(std::max(0, errorBytes)), '\0');
      tr_http_take(body.data(), error.data(), errorBytes);
      if (errorBytes > 0) {
        r.isError = true;
        r.errorText = error.c_str();
      } else if (bodyBytes > kMaxResponseBytes) {
        r.isError = true;
        r.errorText = "response larger than " + std::to_string(kMaxResponseBytes) + " bytes";
      } else {
        r.status = status;
        r.response = std::move(body);
      }
      done.emplace_back(static_cast<RequestId>(next), std::move(r));
    }
    // Taken out first: a callback may start or cancel requests.
    for (auto& [id, result] : done) {
      auto it = open_.find(id);
      if (it == open_.end()) continue;
      auto callback = std::move(it->second);
      open_.erase(it);
      if (onDone) onDone(id, result);
      if (callback) callback(result);
    }
  }

  std::size_t inFlight() const override { return open_.size(); }

 private:
  std::map<RequestId, std::function<void(const HttpResult&)>> open_;
  std::vector<std::pair<RequestId, std::string>> refused_;  // answered at the next poll
  RequestId nextId_ = 1;
};

}  // namespace
}  // namespace tr::backends::web

namespace tr::platform {

std::unique_ptr<Http> makeHttp() { return std::make_unique<backends::web::WebHttp>(); }

// A browser cannot open a bare connection, nor wait for one: the browser's own idea of being online.
bool tcpProbe(const std::string& host, int port, double timeoutMs) {
  if (host.empty() || port < 1 || port > 65535 || !(timeoutMs > 0)) return false;
  return EM_ASM_INT({ return navigator.onLine ? 1 : 0; }) != 0;
}

}  // namespace tr::platform
