// utils.isNetwork and utils.getPlatform: the network probe and the platform name. isNetwork is a
// blocking TCP connect; probeNetwork and PolledProbe open the same connection through the HTTP
// client, for callers on the event thread that must not stall (the results download, the resume
// poll).
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace tr::platform {
class Http;
class PendingWork;
class Timers;
}  // namespace tr::platform

namespace tr::shell {

class Dbug;

inline constexpr double kProbeTimeoutMs = 3000;

// Opens and closes a TCP connection (3 s time-out for the whole attempt) and logs the outcome on
// the `tcp` channel. Blocks the calling thread.
bool isNetwork(const std::string& host, int port, const Dbug& dbug);

// The same probe as a step of a request chain, on the event thread and never blocking: the
// connection is opened like a request (the completion logged as isNetwork logs it) and `then`
// gets the answer, unless the work was cancelled first. A host that is not a plain name or
// address counts as unreachable.
void probeNetwork(platform::PendingWork& work, const std::string& host, int port, const Dbug& dbug,
                  std::function<void(bool)> then, double timeoutMs = kProbeTimeoutMs);

// The probe for a caller that asks again and again (the resume poll): poll() starts a probe when
// none is running and hands over a finished probe's answer once; nothing while one runs. The
// probe is a connection opened by the HTTP client, so it runs while the engine polls, on the
// event thread, and a test's settle waits for it like for any request. Dropping it calls a
// running probe off.
class PolledProbe {
 public:
  PolledProbe(platform::Http& http, platform::Timers& timers, std::string host, int port, const Dbug& dbug,
              double timeoutMs = kProbeTimeoutMs);
  ~PolledProbe();
  PolledProbe(const PolledProbe&) = delete;
  PolledProbe& operator=(const PolledProbe&) = delete;

  std::optional<bool> poll();
  bool running() const;                     // a probe has started and its answer is not handed over yet
  int started() const { return started_; }  // probes started so far

 private:
  platform::Http& http_;
  platform::Timers& timers_;
  std::string host_;
  int port_;
  const Dbug& dbug_;
  double timeoutMs_;
  std::shared_ptr<platform::PendingWork> work_;  // the running probe
  std::shared_ptr<std::optional<bool>> answer_;  // its answer, once it came
  int started_ = 0;
};

// "google" for "Android", "apple" for anything else.
std::string getPlatform(const std::string& platformName);

}  // namespace tr::shell
