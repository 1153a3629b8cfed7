#include "shell/network.hpp"

#include <cctype>

#include "platform/http.hpp"
#include "platform/request_handle.hpp"
#include "shell/dbug.hpp"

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

PolledProbe::PolledProbe(platform::Http& http, platform::Timers& timers, std::string host, int port,
                         const Dbug& dbug, double timeoutMs)
    : http_(http), timers_(timers), host_(std::move(host)), port_(port), dbug_(dbug), timeoutMs_(timeoutMs) {}

PolledProbe::~PolledProbe() {
  if (work_) work_->cancel();
}

std::optional<bool> PolledProbe::poll() {
  if (work_) {
    if (!answer_->has_value()) return std::nullopt;
    const bool reachable = **answer_;
    work_.reset();
    answer_.reset();
    return reachable;
  }
  ++started_;
  work_ = std::make_shared<platform::PendingWork>(http_, timers_);
  answer_ = std::make_shared<std::optional<bool>>();
  probeNetwork(
      *work_, host_, port_, dbug_, [answer = answer_](bool reachable) { *answer = reachable; }, timeoutMs_);
  return std::nullopt;
}

bool PolledProbe::running() const { return work_ != nullptr; }

std::string getPlatform(const std::string& platformName) {
  return platformName == "Android" ? "google" : "apple";
}

}  // namespace tr::shell
