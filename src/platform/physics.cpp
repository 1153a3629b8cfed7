#include "platform/physics.hpp"

#include <algorithm>

namespace tr::platform {

ContactListenerId PhysicsWorld::addContactListener(std::function<void(const Contact&)> listener) {
  contactListeners_.emplace_back(nextContactListener_, std::move(listener));
  return nextContactListener_++;
}

bool PhysicsWorld::removeContactListener(ContactListenerId id) {
  auto it = std::find_if(contactListeners_.begin(), contactListeners_.end(),
                         [id](const auto& l) { return l.first == id; });
  if (it == contactListeners_.end()) return false;
  contactListeners_.erase(it);
  return true;
}

void PhysicsWorld::deliverContact(const Contact& contact) {
  // A copy of the ids: listeners may add or remove listeners while they hear the report.
  std::vector<ContactListenerId> ids;
  for (const auto& l : contactListeners_) ids.push_back(l.first);
  for (ContactListenerId id : ids) {
    auto it = std::find_if(contactListeners_.begin(), contactListeners_.end(),
                           [id](const auto& l) { return l.first == id; });
    if (it == contactListeners_.end()) continue;
    auto fn = it->second;  // the listener may remove itself while it runs
    if (fn) fn(contact);
    if (!contact.a || !contact.b) return;  // a listener removed one of the bodies
  }
}

}  // namespace tr::platform
