#include "platform/input.hpp"

#include <algorithm>
#include <cmath>

namespace tr::platform {

namespace {

bool takesEvents(const DisplayObject& o) { return (o.isVisible && o.alpha > 0) || o.isHitTestable; }

bool leafContains(const DisplayObject& o, Point local) {
  const Bounds b = o.localBounds();
  if (o.kind() == DisplayKind::circle) {
    const double r = b.width() / 2;
    const double dx = local.x - (b.xMin + r), dy = local.y - (b.yMin + r);
    return dx * dx + dy * dy <= r * r;
  }
  return b.contains(local);
}

// Depth first, front (last child) first; a group follows its hit children. `p` is in the parent's
// frame of `o`. A scroll view is hit anywhere in its frame, so a drag can start between rows.
template <class Out>
bool collect(const DisplayObject& o, Point p, Out& out) {
  if (!takesEvents(o)) return false;
  const Point local = o.parentToLocal(p);
  if (o.kind() != DisplayKind::group && o.kind() != DisplayKind::scrollView) {
    if (!leafContains(o, local)) return false;
    out(o);
    return true;
  }
  const auto& g = static_cast<const Group&>(o);
  if (g.clip && !g.clip->contains(local)) return false;
  bool any = false;
  const auto& kids = g.children();
  for (auto it = kids.rbegin(); it != kids.rend(); ++it) any = collect(**it, local, out) || any;
  if (o.kind() == DisplayKind::scrollView && o.localBounds().contains(local)) any = true;
  if (any) out(o);
  return any;
}

bool isUnder(const DisplayObject& o, const Group& root) {
  const DisplayObject* at = &o;
  while (at->parent()) at = at->parent();
  return at == &root;
}

// Child indices from the root down: of two objects in one tree, the one with the larger path is
// drawn later, so in front.
std::vector<std::size_t> drawingPath(const DisplayObject& o) {
  std::vector<std::size_t> path;
  for (const DisplayObject* at = &o; at->parent(); at = at->parent()) {
    const auto& kids = at->parent()->children();
    const auto it =
        std::find_if(kids.begin(), kids.end(), [at](const DisplayHandle& k) { return k.get() == at; });
    path.push_back(static_cast<std::size_t>(it - kids.begin()));
  }
  std::reverse(path.begin(), path.end());
  return path;
}

}  // namespace

void InputDispatcher::addModalLayer(Group* layer) {
  if (!layer) return;
  removeModalLayer(layer);
  modals_.push_back({layer, layer->weak_from_this()});
}

void InputDispatcher::removeModalLayer(Group* layer) {
  modals_.erase(std::remove_if(modals_.begin(), modals_.end(),
                               [layer](const Modal& m) { return m.raw == layer || m.weak.expired(); }),
                modals_.end());
}

Group* InputDispatcher::modalLayer() const {
  Group* best = nullptr;
  std::vector<std::size_t> bestPath;
  for (const Modal& m : modals_) {
    auto alive = m.weak.lock();
    if (!alive || !m.raw->isShownInTree() || !isUnder(*m.raw, root_)) continue;
    std::vector<std::size_t> path = drawingPath(*m.raw);
    if (!best || path > bestPath) {
      best = m.raw;
      bestPath = std::move(path);
    }
  }
  return best;
}

void InputDispatcher::setFocus(DisplayObject* object, int touchId) {
  if (!object) {
    focus_.erase(touchId);
    return;
  }
  focus_[touchId] = object->weak_from_this();
}

DisplayObject* InputDispatcher::focus(int touchId) const {
  auto it = focus_.find(touchId);
  if (it == focus_.end()) return nullptr;
  return it->second.lock().get();
}

std::vector<InputDispatcher::Hit> InputDispatcher::hits(Point p) const {
  const Group* top = &root_;
  if (Group* modal = modalLayer()) top = modal;
  for (const DisplayObject* o = top->parent(); o; o = o->parent()) {
    if (!takesEvents(*o)) return {};
  }
  const Point inParent = top->parent() ? top->parent()->contentToLocal(p) : p;
  std::vector<Hit> out;
  auto add = [&out](const DisplayObject& o) {
    auto* raw = const_cast<DisplayObject*>(&o);
    out.push_back({raw, raw->weak_from_this()});
  };
  collect(*top, inParent, add);
  return out;
}

std::vector<DisplayObject*> InputDispatcher::hitTest(Point p) const {
  std::vector<DisplayObject*> out;
  for (const Hit& h : hits(p)) out.push_back(h.raw);
  return out;
}

void InputDispatcher::dispatch(const RawTouch& touch, double nowMs) {
  const int id = touch.id;
  if (touch.phase == TouchPhase::began) {
    focus_.erase(id);  // left over from a touch whose end never came
    tracked_[id] = Tracked{touch.x, touch.y, 0};
  }
  auto tr = tracked_.find(id);
  if (tr == tracked_.end()) tr = tracked_.emplace(id, Tracked{touch.x, touch.y, 0}).first;
  Tracked& t = tr->second;
  t.maxMove = std::max(t.maxMove, std::hypot(touch.x - t.xStart, touch.y - t.yStart));
  const Tracked track = t;

  TouchEvent e{touch.phase, touch.x, touch.y, track.xStart, track.yStart, id, nowMs, nullptr, this};
  std::shared_ptr<DisplayObject> focused;
  if (touch.phase != TouchPhase::began) {
    auto f = focus_.find(id);
    if (f != focus_.end()) focused = f->second.lock();
  }
  if (focused) {
    e.target = focused.get();
    auto fn = focused->onTouch;
    if (fn) fn(e);
  } else {
    for (const Hit& h : hits({touch.x, touch.y})) {
      auto keep = h.weak.lock();  // a listener may destroy objects further down the list
      if (!keep && h.raw != &root_) continue;
      auto fn = h.raw->onTouch;
      if (!fn) continue;
      e.target = h.raw;
      if (fn(e)) break;
    }
  }

  if (touch.phase == TouchPhase::ended || touch.phase == TouchPhase::cancelled) {
    focus_.erase(id);
    tracked_.erase(id);
    if (touch.phase == TouchPhase::ended && track.maxMove < kTapSlop) {
      TapEvent tap{touch.x, touch.y, 1, nullptr};
      for (const Hit& h : hits({touch.x, touch.y})) {
        auto keep = h.weak.lock();
        if (!keep && h.raw != &root_) continue;
        auto fn = h.raw->onTap;
        if (!fn) continue;
        tap.target = h.raw;
        if (fn(tap)) break;
      }
    }
  }
}

}  // namespace tr::platform
