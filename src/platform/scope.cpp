#include "platform/scope.hpp"

#include <algorithm>
#include <utility>

#include "platform/runtime.hpp"

namespace tr::platform {

Scope::Scope(Scope& parent) : rt_(parent.rt_) {
  if (parent.ended_) {
    ended_ = true;
    return;
  }
  parent_ = &parent;
  parent.children_.push_back(this);
}

TimerId Scope::after(double delayMs, std::function<void()> fn, int iterations) {
  if (ended_) return 0;
  auto id = std::make_shared<TimerId>(0);
  // The scope cancels its timers when it ends, so `this` is alive whenever the call runs.
  *id = rt_.timers().performWithDelay(
      delayMs,
      [this, id, fn = std::move(fn), left = std::make_shared<int>(iterations)] {
        if (*left > 0 && --*left == 0) timers_.erase(*id);
        fn();
      },
      iterations);
  timers_.insert(*id);
  return *id;
}

void Scope::cancel(TimerId id) {
  if (timers_.erase(id)) rt_.timers().cancel(id);
}

TransitionId Scope::to(const DisplayHandle& target, TweenTo props, TweenOptions options) {
  if (ended_) return 0;
  // Finished tweens stay listed until the end; cancelling one that is done is harmless.
  TransitionId id = rt_.transitions().to(target, props, std::move(options));
  transitions_.insert(id);
  return id;
}

TransitionId Scope::value(double from, double to, std::function<void(double)> setter, TweenOptions options,
                          std::weak_ptr<void> owner) {
  if (ended_) return 0;
  TransitionId id =
      rt_.transitions().value(from, to, std::move(setter), std::move(options), std::move(owner));
  transitions_.insert(id);
  return id;
}

ListenerId Scope::onFrame(std::function<void(double)> fn) {
  if (ended_) return 0;
  ListenerId id = rt_.frames().add(std::move(fn));
  frames_.insert(id);
  return id;
}

void Scope::removeFrame(ListenerId id) {
  if (frames_.erase(id)) rt_.frames().remove(id);
}

ListenerId Scope::listen(const std::string& name, std::function<void(const AppEvent&)> fn) {
  if (ended_) return 0;
  ListenerId id = rt_.events().listen(name, std::move(fn));
  events_.emplace_back(name, id);
  return id;
}

void Scope::ignore(const std::string& name, ListenerId id) {
  auto it = std::find(events_.begin(), events_.end(), std::make_pair(name, id));
  if (it == events_.end()) return;
  events_.erase(it);
  rt_.events().ignore(name, id);
}

ListenerId Scope::onSystem(std::function<void(SystemEventType)> fn) {
  if (ended_) return 0;
  ListenerId id = rt_.system().listen(std::move(fn));
  system_.push_back(id);
  return id;
}

BodyHandle Scope::addBody(const DisplayHandle& object, const BodyDef& def, BodyRecord record) {
  if (ended_) return {};
  // Bodies removed by hand leave empty handles behind: drop those now and then.
  std::erase_if(bodies_, [](const BodyHandle& b) { return !b; });
  BodyHandle body = rt_.physics().addBody(object, def, std::move(record));
  bodies_.push_back(body);
  return body;
}

void Scope::removeBody(const BodyHandle& body) { rt_.physics().removeBody(body); }

ContactListenerId Scope::onContact(std::function<void(const Contact&)> fn) {
  if (ended_) return 0;
  ContactListenerId id = rt_.physics().addContactListener(std::move(fn));
  contacts_.push_back(id);
  return id;
}

void Scope::keep(RequestHandle handle, const std::string& key) {
  if (ended_) {
    handle.cancel();
    return;
  }
  std::erase_if(requests_,
                [&](const auto& r) { return !r.second.running() || (!key.empty() && r.first == key); });
  requests_.emplace_back(key, std::move(handle));
}

bool Scope::running(const std::string& key) const {
  return std::any_of(requests_.begin(), requests_.end(),
                     [&](const auto& r) { return r.first == key && r.second.running(); });
}

void Scope::atEnd(std::function<void()> release) {
  if (ended_) {
    if (release) release();
    return;
  }
  releases_.push_back(std::move(release));
}

void Scope::end() {
  if (ended_) return;
  ended_ = true;
  if (parent_) std::erase(parent_->children_, this);
  parent_ = nullptr;
  // Newest first; each child is detached before it ends, so it leaves this list alone.
  auto children = std::exchange(children_, {});
  for (auto it = children.rbegin(); it != children.rend(); ++it) {
    (*it)->parent_ = nullptr;
    (*it)->end();
  }
  for (auto& r : requests_) r.second.cancel();
  requests_.clear();
  for (TimerId id : std::exchange(timers_, {})) rt_.timers().cancel(id);
  for (TransitionId id : std::exchange(transitions_, {})) rt_.transitions().cancel(id);
  for (ListenerId id : std::exchange(frames_, {})) rt_.frames().remove(id);
  for (const auto& [name, id] : std::exchange(events_, {})) rt_.events().ignore(name, id);
  for (ListenerId id : std::exchange(system_, {})) rt_.system().ignore(id);
  for (ContactListenerId id : std::exchange(contacts_, {})) rt_.physics().removeContactListener(id);
  for (const BodyHandle& b : std::exchange(bodies_, {})) rt_.physics().removeBody(b);
  auto releases = std::exchange(releases_, {});
  for (auto it = releases.rbegin(); it != releases.rend(); ++it)
    if (*it) (*it)();
}

}  // namespace tr::platform
