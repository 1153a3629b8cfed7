// The network probe: a plain TCP connect with one time-out for the whole attempt, name lookup
// included. It blocks its caller by design; nothing is sent over the connection.
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "platform/http.hpp"

namespace tr::backends::curl {
namespace {

using Clock = std::chrono::steady_clock;

struct AddrInfoDeleter {
  void operator()(addrinfo* a) const { freeaddrinfo(a); }
};
using AddrList = std::unique_ptr<addrinfo, AddrInfoDeleter>;

// getaddrinfo has no time-out of its own, so a slow lookup runs on a helper thread that is left
// to finish on its own when the deadline passes first.
struct Lookup {
  std::mutex mutex;
  std::condition_variable done;
  bool finished = false;
  AddrList result;
};

AddrList resolve(const std::string& host, int port, Clock::time_point deadline) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  const std::string service = std::to_string(port);

  // A numeric address needs no lookup.
  hints.ai_flags = AI_NUMERICHOST | AI_NUMERICSERV;
  addrinfo* list = nullptr;
  if (getaddrinfo(host.c_str(), service.c_str(), &hints, &list) == 0) return AddrList(list);

  auto lookup = std::make_shared<Lookup>();
  hints.ai_flags = AI_NUMERICSERV;  // no AI_ADDRCONFIG: it hides localhost on a machine with only loopback
  std::thread([lookup, host, service, hints] {
    addrinfo* found = nullptr;
    const bool ok = getaddrinfo(host.c_str(), service.c_str(), &hints, &found) == 0;
    std::lock_guard lock(lookup->mutex);
    if (ok) lookup->result.reset(found);
    lookup->finished = true;
    lookup->done.notify_one();
  }).detach();
  std::unique_lock lock(lookup->mutex);
  if (!lookup->done.wait_until(lock, deadline, [&] { return lookup->finished; })) return nullptr;
  return std::move(lookup->result);
}

// One non-blocking connect, waited for until the deadline.
bool connectOne(const addrinfo& addr, Clock::time_point deadline) {
  const int fd = socket(addr.ai_family, addr.ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, addr.ai_protocol);
  if (fd < 0) return false;
  bool connected = false;
  if (connect(fd, addr.ai_addr, addr.ai_addrlen) == 0) {
    connected = true;
  } else if (errno == EINPROGRESS) {
    pollfd p{fd, POLLOUT, 0};
    for (;;) {
      const auto leftMs = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
      if (leftMs <= 0) break;
      const int n = ::poll(&p, 1, static_cast<int>(leftMs));
      if (n < 0 && errno == EINTR) continue;
      if (n > 0) {
        int err = 0;
        socklen_t len = sizeof err;
        connected = getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) == 0 && err == 0;
      }
      break;
    }
  }
  close(fd);
  return connected;
}

}  // namespace
}  // namespace tr::backends::curl

namespace tr::platform {

bool tcpProbe(const std::string& host, int port, double timeoutMs) {
  using namespace backends::curl;
  if (host.empty() || port < 1 || port > 65535 || !(timeoutMs > 0)) return false;
  const auto budget = std::chrono::milliseconds(std::lround(std::min(timeoutMs, 3'600'000.0)));
  const auto deadline = Clock::now() + budget;
  AddrList list = resolve(host, port, deadline);
  for (const addrinfo* a = list.get(); a != nullptr; a = a->ai_next) {
    if (Clock::now() >= deadline) break;
    if (connectOne(*a, deadline)) return true;
  }
  return false;
}

}  // namespace tr::platform
