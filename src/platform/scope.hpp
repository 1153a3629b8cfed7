// What one scene visit, or one component, has started: its delayed calls, tweens, frame and event
// listeners, bodies, requests and anything else with a release step. end() (or the destructor)
// cancels or releases all of it, newest first, so nothing outlives its visit by omission. A child
// scope holds what one part of its owner starts and stops separately (an animation that a state
// change ends); it ends with its parent at the latest.
#pragma once

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/events.hpp"
#include "platform/physics.hpp"
#include "platform/request_handle.hpp"
#include "platform/timers.hpp"
#include "platform/transitions.hpp"

namespace tr::platform {

class Runtime;

class Scope {
 public:
  explicit Scope(Runtime& runtime) : rt_(runtime) {}
  // A child of `parent`, on the same runtime; made ended when the parent has ended.
  explicit Scope(Scope& parent);
  ~Scope() { end(); }
  Scope(const Scope&) = delete;
  Scope& operator=(const Scope&) = delete;

  Runtime& runtime() const { return rt_; }

  // Delayed calls (Timers::performWithDelay); a finished one is forgotten.
  TimerId after(double delayMs, std::function<void()> fn, int iterations = 1);
  void cancel(TimerId id);

  // Tweens on the runtime's transitions; only this scope's are cancelled at its end.
  TransitionId to(const DisplayHandle& target, TweenTo props, TweenOptions options);
  TransitionId value(double from, double to, std::function<void(double)> setter, TweenOptions options,
                     std::weak_ptr<void> owner = {});

  ListenerId onFrame(std::function<void(double nowMs)> fn);
  void removeFrame(ListenerId id);

  // App-wide events (listen / ignore).
  ListenerId listen(const std::string& name, std::function<void(const AppEvent&)> fn);
  void ignore(const std::string& name, ListenerId id);

  ListenerId onSystem(std::function<void(SystemEventType)> fn);

  BodyHandle addBody(const DisplayHandle& object, const BodyDef& def, BodyRecord record = {});
  void removeBody(const BodyHandle& body);
  ContactListenerId onContact(std::function<void(const Contact&)> fn);

  // A request kept until the scope ends (then cancelled), or until a newer one under the same key
  // replaces it; running(key) says whether it is still under way.
  void keep(RequestHandle handle, const std::string& key = "");
  bool running(const std::string& key) const;

  // Any other release step (a bitmap text to delete, a sound channel to stop).
  void atEnd(std::function<void()> release);

  void end();
  bool ended() const { return ended_; }
  std::size_t timersPending() const { return timers_.size(); }

 private:
  Runtime& rt_;
  Scope* parent_ = nullptr;       // null once detached (the parent ended first)
  std::vector<Scope*> children_;  // ended before anything else of this scope
  std::set<TimerId> timers_;
  std::set<TransitionId> transitions_;
  std::set<ListenerId> frames_;
  std::vector<std::pair<std::string, ListenerId>> events_;
  std::vector<ListenerId> system_;
  std::vector<BodyHandle> bodies_;
  std::vector<ContactListenerId> contacts_;
  std::vector<std::pair<std::string, RequestHandle>> requests_;
  std::vector<std::function<void()>> releases_;
  bool ended_ = false;
};

}  // namespace tr::platform
