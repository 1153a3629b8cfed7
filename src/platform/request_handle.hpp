// Requests that can always be called off: every request function returns a RequestHandle, and
// dropping the handle cancels the request with its repeats and delayed callbacks, so no callback
// runs for a screen that has gone. A call that must outlive its screen is detached on purpose.
#pragma once

#include <functional>
#include <memory>
#include <set>
#include <string>

#include "platform/http.hpp"
#include "platform/timers.hpp"

namespace tr::platform {

// Anything a handle can call off.
class Cancellable {
 public:
  virtual ~Cancellable() = default;
  virtual void cancel() = 0;
  virtual bool running() const = 0;
};

// A chain of requests and delayed calls that cancels as one. Completions and delayed calls run
// only while the work has not been cancelled.
class PendingWork final : public Cancellable, public std::enable_shared_from_this<PendingWork> {
 public:
  PendingWork(Http& http, Timers& timers) : http_(http), timers_(timers) {}
  ~PendingWork() override { cancel(); }

  void request(const std::string& method, const std::string& url, double timeoutMs,
               std::function<void(const HttpResult&)> onComplete);
  void after(double delayMs, std::function<void()> fn);
  void cancel() override;
  bool running() const override { return !cancelled_ && (!requests_.empty() || !timers_ids_.empty()); }
  bool cancelled() const { return cancelled_; }

 private:
  Http& http_;
  Timers& timers_;
  std::set<RequestId> requests_;
  std::set<TimerId> timers_ids_;
  bool cancelled_ = false;
};

class [[nodiscard]] RequestHandle {
 public:
  RequestHandle() = default;
  explicit RequestHandle(std::shared_ptr<Cancellable> work) : work_(std::move(work)) {}
  RequestHandle(RequestHandle&& other) noexcept : work_(std::move(other.work_)) {}
  RequestHandle& operator=(RequestHandle&& other) noexcept {
    if (this != &other) {
      cancel();
      work_ = std::move(other.work_);
    }
    return *this;
  }
  RequestHandle(const RequestHandle&) = delete;
  RequestHandle& operator=(const RequestHandle&) = delete;
  ~RequestHandle() { cancel(); }

  void cancel() {
    if (auto w = std::move(work_)) w->cancel();
  }
  bool running() const { return work_ && work_->running(); }
  // Lets the work run to its end with nobody holding it.
  void detach() { work_.reset(); }

 private:
  std::shared_ptr<Cancellable> work_;
};

}  // namespace tr::platform
