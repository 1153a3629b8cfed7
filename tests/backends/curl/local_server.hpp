// A real HTTP server on 127.0.0.1 at a free port, run on its own thread for one test.
#pragma once

#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tr::testing {

class LocalServer {
 public:
  LocalServer() {
    server.set_keep_alive_max_count(1);  // no idle connection holds stop() up
    port = server.bind_to_any_port("127.0.0.1");
  }
  ~LocalServer() { stop(); }

  // Routes are added before start().
  void start() {
    thread_ = std::thread([this] { server.listen_after_bind(); });
    while (!server.is_running()) std::this_thread::yield();  // stop() needs a running loop
  }

  void stop() {
    release();
    if (thread_.joinable()) {
      server.stop();
      thread_.join();
    }
  }

  // A handler that holds its answer until release() (or two seconds, so a test never hangs).
  void holdUntilReleased() {
    std::unique_lock lock(mutex_);
    released_.wait_for(lock, std::chrono::seconds(2), [&] { return isReleased_; });
  }
  void release() {
    std::lock_guard lock(mutex_);
    isReleased_ = true;
    released_.notify_all();
  }

  std::string url(const std::string& target) const {
    return "http://127.0.0.1:" + std::to_string(port) + target;
  }

  httplib::Server server;
  int port = -1;

 private:
  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable released_;
  bool isReleased_ = false;
};

// A port with nothing listening on it: bound for a moment to learn a free number, then closed.
inline int closedPort() {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  int port = -1;
  if (bind(fd, reinterpret_cast<sockaddr*>(&addr), len) == 0 &&
      getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0) {
    port = ntohs(addr.sin_port);
  }
  close(fd);
  return port;
}

}  // namespace tr::testing
