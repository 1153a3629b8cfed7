// utils.isNetwork and utils.getPlatform: the network probe and the platform name. The probe is a
// blocking TCP connect; BackgroundProbe runs it on a worker thread for callers on the event thread
// that must not stall (the resume poll).
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace tr::platform {
class PendingWork;
}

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
// The probe target of the process's settings.
void probeNetwork(platform::PendingWork& work, std::function<void(bool)> then);

// The same probe off the event thread, one at a time. poll() is called on the event thread: it
// starts a probe when none is running and hands over a finished probe's answer once (logged there
// as isNetwork logs it); nothing while a probe runs. Destroying it never waits for the worker.
class BackgroundProbe {
 public:
  BackgroundProbe(std::string host, int port, const Dbug& dbug, double timeoutMs = kProbeTimeoutMs);
  ~BackgroundProbe();
  BackgroundProbe(const BackgroundProbe&) = delete;
  BackgroundProbe& operator=(const BackgroundProbe&) = delete;

  std::optional<bool> poll();
  bool running() const;  // a probe has started and its answer is not handed over yet
  // Blocks until the running probe has finished, at most maxRealMs; true when it has. For tests
  // and shutdown, never for the event loop.
  bool waitForAnswer(double maxRealMs) const;
  int started() const { return started_; }  // probes started so far

 private:
  struct Shared;
  std::string host_;
  int port_;
  const Dbug& dbug_;
  double timeoutMs_;
  std::shared_ptr<Shared> shared_;  // held by the worker too, so it may outlive this
  int started_ = 0;
};

// "google" for "Android", "apple" for anything else.
std::string getPlatform(const std::string& platformName);
std::string getPlatform();  // the Runtime's device

}  // namespace tr::shell
