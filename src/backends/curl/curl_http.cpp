// Http over libcurl's multi interface. poll() lets curl move every transfer as far as it can
// without waiting, then hands finished ones to their callbacks on the calling thread.
#include <curl/curl.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/http.hpp"

namespace tr::backends::curl {
namespace {

using platform::HttpResult;
using platform::RequestId;

constexpr std::size_t kMaxResponseBytes = 16 * 1024 * 1024;  // a game answer is a few kB

// curl_global_init must run before the first handle; once for the process.
void initCurlOnce() {
  static const bool done = [] { return curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK; }();
  (void)done;
}

struct Request {
  RequestId id = 0;
  std::function<void(const HttpResult&)> onComplete;
  CURL* easy = nullptr;  // null once it has finished (or could not start)
  std::string body;
  char errorBuffer[CURL_ERROR_SIZE] = {};
  bool tooLarge = false;
  HttpResult result;
};

std::size_t appendBody(char* data, std::size_t size, std::size_t count, void* user) {
  auto* req = static_cast<Request*>(user);
  const std::size_t n = size * count;
  if (req->body.size() + n > kMaxResponseBytes) {
    req->tooLarge = true;
    return 0;  // makes curl stop with CURLE_WRITE_ERROR
  }
  req->body.append(data, n);
  return n;
}

HttpResult errorResult(std::string text) {
  HttpResult r;
  r.isError = true;
  r.errorText = std::move(text);
  return r;
}

HttpResult resultOf(Request& req, CURLcode code) {
  if (req.tooLarge)
    return errorResult("response larger than " + std::to_string(kMaxResponseBytes) + " bytes");
  if (code != CURLE_OK) {
    std::string text = curl_easy_strerror(code);
    if (req.errorBuffer[0] != '\0') text += std::string(": ") + req.errorBuffer;
    return errorResult(std::move(text));
  }
  HttpResult r;
  curl_easy_getinfo(req.easy, CURLINFO_RESPONSE_CODE, &r.status);
  r.response = std::move(req.body);
  return r;
}

class CurlHttp final : public platform::Http {
 public:
  CurlHttp() {
    initCurlOnce();
    multi_ = curl_multi_init();
  }

  ~CurlHttp() override {
    for (auto& [id, req] : requests_) release(*req);
    if (multi_) curl_multi_cleanup(multi_);
  }

  RequestId request(const std::string& method, const std::string& url, double timeoutMs,
                    std::function<void(const HttpResult&)> onComplete) override {
    auto req = std::make_unique<Request>();
    req->id = nextId_++;
    req->onComplete = std::move(onComplete);
    const RequestId id = req->id;
    if (auto failure = start(*req, method, url, timeoutMs)) {
      release(*req);
      req->result = errorResult(*failure);
      finished_.push_back(id);  // reported by the next poll, never from inside request()
    }
    requests_.emplace(id, std::move(req));
    if (onSend) onSend(id, method, url);
    return id;
  }

  void cancel(RequestId id) override {
    auto it = requests_.find(id);
    if (it == requests_.end()) return;
    release(*it->second);
    requests_.erase(it);
  }

  void poll() override {
    if (polling_) return;  // a callback that polls again would deliver out of order
    polling_ = true;
    collectFinished();
    deliverFinished();
    polling_ = false;
  }

  std::size_t inFlight() const override { return requests_.size(); }

 private:
  // Sets the transfer up; the error text when it cannot even start.
  std::optional<std::string> start(Request& req, const std::string& method, const std::string& url,
                                   double timeoutMs) {
    if (!multi_) return "HTTP client could not be created";
    const bool connectOnly = method == platform::kConnectOnly;
    if (method != "POST" && method != "GET" && !connectOnly) return "unsupported HTTP method: " + method;
    req.easy = curl_easy_init();
    if (!req.easy) return "HTTP request could not be created";
    CURL* e = req.easy;
    curl_easy_setopt(e, CURLOPT_URL, url.c_str());
    curl_easy_setopt(e, CURLOPT_PRIVATE, &req);
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, req.errorBuffer);
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, appendBody);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, &req);
    const long ms =
        std::isfinite(timeoutMs) ? std::max(1L, std::lround(std::min(timeoutMs, 86'400'000.0))) : 1L;
    curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, ms);
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);  // time-outs without SIGALRM
    // Only the web: a URL cannot turn this into a file read or another protocol, redirects included.
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    if (connectOnly) {
      curl_easy_setopt(e, CURLOPT_CONNECT_ONLY, 1L);
    } else if (method == "POST") {
      curl_easy_setopt(e, CURLOPT_POST, 1L);
      curl_easy_setopt(e, CURLOPT_POSTFIELDS, "");
      curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE, 0L);  // Content-Length: 0
    } else {
      curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
    }
    if (curl_multi_add_handle(multi_, e) != CURLM_OK) return "HTTP request could not be queued";
    return std::nullopt;
  }

  void release(Request& req) {
    if (!req.easy) return;
    curl_multi_remove_handle(multi_, req.easy);
    curl_easy_cleanup(req.easy);
    req.easy = nullptr;
  }

  void collectFinished() {
    if (!multi_) return;
    int running = 0;
    curl_multi_perform(multi_, &running);
    int queued = 0;
    while (CURLMsg* msg = curl_multi_info_read(multi_, &queued)) {
      if (msg->msg != CURLMSG_DONE) continue;
      Request* req = nullptr;
      curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &req);
      const CURLcode code = msg->data.result;  // msg is invalid once the handle is removed
      req->result = resultOf(*req, code);
      release(*req);
      finished_.push_back(req->id);
    }
  }

  // In the order they finished. Callbacks may start and cancel requests: each finished one is looked
  // up again before its turn, and one that finishes meanwhile waits for the next poll.
  void deliverFinished() {
    std::vector<RequestId> done;
    done.swap(finished_);
    for (RequestId id : done) {
      auto it = requests_.find(id);
      if (it == requests_.end()) continue;  // cancelled by an earlier callback
      std::unique_ptr<Request> req = std::move(it->second);
      requests_.erase(it);
      if (onDone) onDone(id, req->result);
      if (req->onComplete) req->onComplete(req->result);
    }
  }

  CURLM* multi_ = nullptr;
  std::map<RequestId, std::unique_ptr<Request>> requests_;  // started, not yet delivered or cancelled
  std::vector<RequestId> finished_;                         // done, waiting for delivery
  RequestId nextId_ = 1;
  bool polling_ = false;
};

}  // namespace
}  // namespace tr::backends::curl

namespace tr::platform {

std::unique_ptr<Http> makeHttp() { return std::make_unique<backends::curl::CurlHttp>(); }

}  // namespace tr::platform
