// App-wide named events, frame listeners and system events (suspend, resume).
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace tr::platform {

using ListenerId = std::uint64_t;

// Each listener is held once, so one that keeps state of its own (a mutable lambda) keeps it from
// call to call; a delivery holds it while it runs, so it may remove itself.
template <class Signature>
using Listeners = std::vector<std::pair<ListenerId, std::shared_ptr<std::function<Signature>>>>;

struct AppEvent {
  std::string name;
  nlohmann::json fields = nlohmann::json::object();  // every field but the name
};

class AppEvents {
 public:
  ListenerId listen(const std::string& name, std::function<void(const AppEvent&)> listener);
  bool ignore(const std::string& name, ListenerId id);
  // Delivers to every listener of the name, in subscription order. A listener added during
  // delivery first hears the next post; one removed during delivery is not called again.
  void post(const AppEvent& event);
  std::size_t listenerCount(const std::string& name) const;

 private:
  std::map<std::string, Listeners<void(const AppEvent&)>> listeners_;
  ListenerId nextId_ = 1;
};

// Called once a frame, 30 times a second, with the frame's process time.
class FrameListeners {
 public:
  ListenerId add(std::function<void(double nowMs)> fn);
  bool remove(ListenerId id);  // safe from inside a frame call
  void run(double nowMs);
  std::size_t count() const { return items_.size(); }

 private:
  Listeners<void(double)> items_;
  ListenerId nextId_ = 1;
};

// Key presses of a desktop keyboard, by name ("A".."Z", "Backspace", "Return", "Space"). Phones
// have none; the game adds keys to its touch controls, never replaces them.
class KeyEvents {
 public:
  ListenerId listen(std::function<void(const std::string& key)> fn);
  bool ignore(ListenerId id);
  // To each listener in the order they came; one ignored meanwhile is skipped.
  void post(const std::string& key);

 private:
  Listeners<void(const std::string&)> items_;
  ListenerId nextId_ = 1;
};

enum class SystemEventType { applicationSuspend, applicationResume, applicationExit };

class SystemEvents {
 public:
  ListenerId listen(std::function<void(SystemEventType)> fn);
  bool ignore(ListenerId id);
  void post(SystemEventType type);

 private:
  Listeners<void(SystemEventType)> items_;
  ListenerId nextId_ = 1;
};

}  // namespace tr::platform
