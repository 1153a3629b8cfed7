#include "platform/events.hpp"

#include <algorithm>

namespace tr::platform {

namespace {

template <class Items>
bool eraseId(Items& items, ListenerId id) {
  auto it = std::find_if(items.begin(), items.end(), [id](const auto& p) { return p.first == id; });
  if (it == items.end()) return false;
  items.erase(it);
  return true;
}

template <class Signature>
ListenerId append(Listeners<Signature>& items, ListenerId& nextId, std::function<Signature> fn) {
  const ListenerId id = nextId++;
  items.emplace_back(id, std::make_shared<std::function<Signature>>(std::move(fn)));
  return id;
}

template <class Items>
bool hasId(const Items& items, ListenerId id) {
  return std::any_of(items.begin(), items.end(), [id](const auto& p) { return p.first == id; });
}

// Calls a snapshot of the listeners, skipping any removed meanwhile. Each is held for its call, so
// a listener may remove itself while it runs.
template <class Items, class Call>
void deliver(const Items& items, Call call) {
  std::vector<ListenerId> ids;
  ids.reserve(items.size());
  for (const auto& p : items) ids.push_back(p.first);
  for (ListenerId id : ids) {
    auto it = std::find_if(items.begin(), items.end(), [id](const auto& p) { return p.first == id; });
    if (it == items.end()) continue;
    const auto fn = it->second;
    if (*fn) call(*fn);
  }
}

}  // namespace

ListenerId AppEvents::listen(const std::string& name, std::function<void(const AppEvent&)> listener) {
  return append(listeners_[name], nextId_, std::move(listener));
}

bool AppEvents::ignore(const std::string& name, ListenerId id) {
  auto it = listeners_.find(name);
  if (it == listeners_.end()) return false;
  const bool removed = eraseId(it->second, id);
  if (it->second.empty()) listeners_.erase(it);
  return removed;
}

void AppEvents::post(const AppEvent& event) {
  auto it = listeners_.find(event.name);
  if (it == listeners_.end()) return;
  // A snapshot: a listener may ignore the last listener of the name, which drops the list.
  const auto items = it->second;
  for (const auto& [id, fn] : items) {
    auto live = listeners_.find(event.name);
    if (live == listeners_.end()) return;
    if (hasId(live->second, id) && *fn) (*fn)(event);
  }
}

std::size_t AppEvents::listenerCount(const std::string& name) const {
  auto it = listeners_.find(name);
  return it == listeners_.end() ? 0 : it->second.size();
}

ListenerId FrameListeners::add(std::function<void(double nowMs)> fn) {
  return append(items_, nextId_, std::move(fn));
}

bool FrameListeners::remove(ListenerId id) { return eraseId(items_, id); }

void FrameListeners::run(double nowMs) {
  deliver(items_, [nowMs](const auto& fn) { fn(nowMs); });
}

ListenerId SystemEvents::listen(std::function<void(SystemEventType)> fn) {
  return append(items_, nextId_, std::move(fn));
}

bool SystemEvents::ignore(ListenerId id) { return eraseId(items_, id); }

void SystemEvents::post(SystemEventType type) {
  deliver(items_, [type](const auto& fn) { fn(type); });
}

ListenerId KeyEvents::listen(std::function<void(const std::string&)> fn) {
  return append(items_, nextId_, std::move(fn));
}

bool KeyEvents::ignore(ListenerId id) {
  auto it = std::find_if(items_.begin(), items_.end(), [id](const auto& i) { return i.first == id; });
  if (it == items_.end()) return false;
  items_.erase(it);
  return true;
}

void KeyEvents::post(const std::string& key) {
  deliver(items_, [&key](const auto& fn) { fn(key); });
}

}  // namespace tr::platform
