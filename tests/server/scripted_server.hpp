// A real HTTP server on 127.0.0.1 for the request tests: each request, whatever its path, gets the
// next scripted reply (a body, after an optional delay, or a connection dropped mid-answer), and
// every request line is kept for the test to read.
#pragma once

#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tr::testing {

struct Reply {
  std::string body;
  int delayMs = 0;    // the server waits this long (real time) before answering
  bool drop = false;  // headers go out, then the connection closes: a network error for the client
  int status = 200;
  bool held = false;  // the answer waits until the test calls releaseHeld()

  static Reply dropped() { return Reply{"", 0, true}; }
  static Reply heldUntilReleased(std::string body) { return Reply{std::move(body), 0, false, 200, true}; }
};

// The game server's envelope around a JSON text.
inline std::string envelope(const std::string& json, const std::string& tail = "OK") {
  return "OK###" + json + "###" + tail;
}

class ScriptedServer {
 public:
  ScriptedServer() {
    server_.set_keep_alive_max_count(1);  // one request a connection: stop() never waits on an idle one
    auto handler = [this](const httplib::Request& req, httplib::Response& res) { answer(req, res); };
    server_.Post(".*", handler);
    server_.Get(".*", handler);
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::yield();
  }
  ~ScriptedServer() {
    releaseHeld();
    server_.stop();
    if (thread_.joinable()) thread_.join();
  }
  ScriptedServer(const ScriptedServer&) = delete;
  ScriptedServer& operator=(const ScriptedServer&) = delete;

  std::string baseUrl() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }
  int port() const { return port_; }

  void script(std::vector<Reply> replies) {
    std::lock_guard lock(mutex_);
    for (auto& r : replies) replies_.push_back(std::move(r));
  }
  // "POST /zq_get_current.php?DEVICEID=...", in arrival order.
  std::vector<std::string> requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
  }
  // Lets every held answer go (and every later one at once).
  void releaseHeld() {
    {
      std::lock_guard lock(mutex_);
      released_ = true;
    }
    releasedChanged_.notify_all();
  }
  std::size_t unanswered() const {  // scripted replies not used yet
    std::lock_guard lock(mutex_);
    return replies_.size();
  }

 private:
  void answer(const httplib::Request& req, httplib::Response& res) {
    Reply reply{"no scripted reply", 0, false, 404};
    {
      std::lock_guard lock(mutex_);
      requests_.push_back(req.method + " " + req.target);
      if (!replies_.empty()) {
        reply = std::move(replies_.front());
        replies_.pop_front();
      }
    }
    if (reply.held) {
      std::unique_lock lock(mutex_);
      releasedChanged_.wait(lock, [this] { return released_; });
    }
    if (reply.delayMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(reply.delayMs));
    if (reply.drop) {
      // Promise a byte and close without it.
      res.set_content_provider(1, "text/plain",
                               [](std::size_t, std::size_t, httplib::DataSink&) { return false; });
      return;
    }
    res.status = reply.status;
    res.set_content(reply.body, "text/html");
  }

  httplib::Server server_;
  int port_ = -1;
  std::thread thread_;
  mutable std::mutex mutex_;
  std::deque<Reply> replies_;
  std::vector<std::string> requests_;
  std::condition_variable releasedChanged_;
  bool released_ = false;
};

}  // namespace tr::testing
