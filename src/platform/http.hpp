// Asynchronous HTTP on the event thread: requests run while the engine polls, completions arrive
// from poll(). The status code is not judged: any answer is a response.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace tr::platform {

struct HttpResult {
  bool isError = false;   // no connection, time-out, malformed URL
  std::string errorText;  // why, when isError
  long status = 0;        // HTTP status when there was an answer
  std::string response;   // the body
};

using RequestId = std::uint64_t;

// The method of a probe: the URL's host and port are connected to and the connection is closed
// again, nothing sent; the completion's isError tells whether it could not be opened.
inline constexpr const char* kConnectOnly = "CONNECT";

class Http {
 public:
  virtual ~Http() = default;
  virtual RequestId request(const std::string& method, const std::string& url, double timeoutMs,
                            std::function<void(const HttpResult&)> onComplete) = 0;
  virtual void cancel(RequestId id) = 0;  // no completion follows
  virtual void poll() = 0;                // never blocks; delivers finished requests
  virtual std::size_t inFlight() const = 0;

  // Trace hooks: a request sent, a completion delivered.
  std::function<void(RequestId, const std::string& method, const std::string& url)> onSend;
  std::function<void(RequestId, const HttpResult&)> onDone;
};

std::unique_ptr<Http> makeHttp();  // libcurl's multi interface behind it

// A blocking TCP connect with a time-out: true when the connection opened.
bool tcpProbe(const std::string& host, int port, double timeoutMs);

}  // namespace tr::platform
