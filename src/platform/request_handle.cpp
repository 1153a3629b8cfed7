#include "platform/request_handle.hpp"

#include <memory>
#include <utility>

namespace tr::platform {

void PendingWork::request(const std::string& method, const std::string& url, double timeoutMs,
                          std::function<void(const HttpResult&)> onComplete) {
  if (cancelled_) return;
  // The completion holds the work, so a detached chain lives until its last step.
  auto self = shared_from_this();
  auto id = std::make_shared<RequestId>(0);
  *id = http_.request(method, url, timeoutMs, [self, id, fn = std::move(onComplete)](const HttpResult& r) {
    self->requests_.erase(*id);
    if (!self->cancelled_ && fn) fn(r);
  });
  if (*id != 0) requests_.insert(*id);
}

void PendingWork::after(double delayMs, std::function<void()> fn) {
  if (cancelled_) return;
  auto self = shared_from_this();
  auto id = std::make_shared<TimerId>(0);
  *id = timers_.performWithDelay(delayMs, [self, id, fn = std::move(fn)] {
    self->timers_ids_.erase(*id);
    if (!self->cancelled_ && fn) fn();
  });
  timers_ids_.insert(*id);
}

void PendingWork::cancel() {
  if (cancelled_) return;
  cancelled_ = true;
  // Cancelling drops the closures that hold this work: keep it alive until the loops are done.
  std::shared_ptr<PendingWork> keep;
  if (!weak_from_this().expired()) keep = shared_from_this();
  auto requests = std::exchange(requests_, {});
  auto timers = std::exchange(timers_ids_, {});
  for (RequestId r : requests) http_.cancel(r);
  for (TimerId t : timers) timers_.cancel(t);
}

}  // namespace tr::platform
