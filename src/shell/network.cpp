#include "shell/network.hpp"

#include <cctype>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/http.hpp"
#include "platform/request_handle.hpp"
#include "platform/runtime.hpp"
#include "shell/dbug.hpp"
#include "shell/stdreq.hpp"

namespace tr::shell {

namespace {

void logOutcome(bool reachable, const Dbug& dbug) {
  dbug.wwprint(reachable ? "Internet access is available" : "Internet access is not available", Channel::tcp);
}

}  // namespace

bool isNetwork(const std::string& host, int port, const Dbug& dbug) {
  const bool reachable = platform::tcpProbe(host, port, kProbeTimeoutMs);
  logOutcome(reachable, dbug);
  return reachable;
}

namespace {

bool isPlainHost(const std::string& host) {
  if (host.empty() || host.size() > 253) return false;
  for (unsigned char c : host)
    if (!std::isalnum(c) && c != '.' && c != '-' && c != ':') return false;
  return true;
}

}  // namespace

void probeNetwork(platform::PendingWork& work, const std::string& host, int port, const Dbug& dbug,
                  std::function<void(bool)> then, double timeoutMs) {
  if (!isPlainHost(host) || port < 1 || port > 65535) {
    logOutcome(false, dbug);
    work.after(0, [then = std::move(then)] { then(false); });
    return;
  }
  const std::string authority = host.find(':') != std::string::npos ? "[" + host + "]" : host;
  work.request(platform::kConnectOnly, "http://" + authority + ":" + std::to_string(port) + "/", timeoutMs,
               [&dbug, then = std::move(then)](const platform::HttpResult& r) {
                 logOutcome(!r.isError, dbug);
                 then(!r.isError);
               });
}

void probeNetwork(platform::PendingWork& work, std::function<void(bool)> then) {
  const auto req = stdReq();
  const ProbeTarget target = probeTarget(req.settings);
  probeNetwork(work, target.host, target.port, req.dbug, std::move(then));
}

struct BackgroundProbe::Shared {
  mutable std::mutex mutex;
  mutable std::condition_variable finished;
  bool running = false;        // a worker has been started and not yet handed over
  std::optional<bool> answer;  // set by the worker when it finishes
};

BackgroundProbe::BackgroundProbe(std::string host, int port, const Dbug& dbug, double timeoutMs)
    : host_(std::move(host)),
      port_(port),
      dbug_(dbug),
      timeoutMs_(timeoutMs),
      shared_(std::make_shared<Shared>()) {}

// A worker still connecting keeps its own share of the state and ends within the time-out.
BackgroundProbe::~BackgroundProbe() = default;

std::optional<bool> BackgroundProbe::poll() {
  std::unique_lock lock(shared_->mutex);
  if (shared_->running) {
    if (!shared_->answer) return std::nullopt;
    const bool reachable = *shared_->answer;
    shared_->running = false;
    shared_->answer.reset();
    lock.unlock();
    logOutcome(reachable, dbug_);
    return reachable;
  }
  shared_->running = true;
  ++started_;
  std::thread([shared = shared_, host = host_, port = port_, timeoutMs = timeoutMs_] {
    const bool reachable = platform::tcpProbe(host, port, timeoutMs);
    std::lock_guard done(shared->mutex);
    shared->answer = reachable;
    shared->finished.notify_all();
  }).detach();
  return std::nullopt;
}

bool BackgroundProbe::running() const {
  std::lock_guard lock(shared_->mutex);
  return shared_->running;
}

bool BackgroundProbe::waitForAnswer(double maxRealMs) const {
  std::unique_lock lock(shared_->mutex);
  return shared_->finished.wait_for(lock, std::chrono::duration<double, std::milli>(maxRealMs),
                                    [&] { return !shared_->running || shared_->answer.has_value(); });
}

std::string getPlatform(const std::string& platformName) {
  return platformName == "Android" ? "google" : "apple";
}

std::string getPlatform() { return getPlatform(runtime().device().platformName); }

}  // namespace tr::shell
