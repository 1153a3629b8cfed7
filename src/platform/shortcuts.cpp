#include "platform/shortcuts.hpp"

namespace tr::platform {
namespace {

constexpr int kShortcutTouchId = 1000;  // apart from the mouse (0) and the fingers (1, 2, ...)

bool pressable(const DisplayObject& o) {
  if (!o.isShownInTree() && !(o.isHitTestable && (!o.parent() || o.parent()->isShownInTree()))) return false;
  return !o.contentBounds().empty();
}

// Front to back: a group's later children are drawn over its earlier ones and over itself.
DisplayObject* frontmost(Group& group, const std::string& key) {
  if (!group.isVisible) return nullptr;
  const auto& kids = group.children();
  for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
    DisplayObject& child = **it;
    if (child.kind() == DisplayKind::group || child.kind() == DisplayKind::scrollView) {
      if (DisplayObject* found = frontmost(static_cast<Group&>(child), key)) return found;
    }
    if (child.shortcut == key && pressable(child)) return &child;
  }
  return nullptr;
}

}  // namespace

DisplayObject* findShortcut(Group& root, const std::string& key) {
  if (key.empty()) return nullptr;
  return frontmost(root, key);
}

bool pressShortcut(InputDispatcher& input, Group& root, const std::string& key, double nowMs) {
  DisplayObject* target = findShortcut(root, key);
  if (!target) return false;
  const Bounds b = target->contentBounds();
  const double x = (b.xMin + b.xMax) / 2, y = (b.yMin + b.yMax) / 2;
  input.dispatch({TouchPhase::began, x, y, kShortcutTouchId}, nowMs);
  input.dispatch({TouchPhase::ended, x, y, kShortcutTouchId}, nowMs);
  return true;
}

}  // namespace tr::platform
