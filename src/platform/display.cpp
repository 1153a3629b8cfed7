#include "platform/display.hpp"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <numbers>

#include "platform/image_sheet.hpp"

namespace tr::platform {

namespace {

// The box of the four corners of b after f.
template <class F>
Bounds transformBox(const Bounds& b, F f) {
  if (b.empty()) return Bounds::none();
  const Point corners[4] = {{b.xMin, b.yMin}, {b.xMax, b.yMin}, {b.xMin, b.yMax}, {b.xMax, b.yMax}};
  Bounds out = Bounds::none();
  for (Point c : corners) {
    const Point q = f(c);
    out = out.united(Bounds{q.x, q.y, q.x, q.y});
  }
  return out;
}

// A w x h box placed on (0, 0) by the anchors.
Bounds anchoredBox(double w, double h, double anchorX, double anchorY) {
  return {-anchorX * w, -anchorY * h, (1 - anchorX) * w, (1 - anchorY) * h};
}

Bounds pointsBox(const std::vector<Point>& pts) {
  Bounds b = Bounds::none();
  for (Point p : pts) b = b.united(Bounds{p.x, p.y, p.x, p.y});
  return b;
}

// The slots of every live display object. Objects are made on the event thread, but a test or a
// tool may make them on another: the table is locked, which costs little beside the allocation.
class IdTable {
 public:
  DisplayId take() {
    std::lock_guard lock(mutex_);
    if (free_.empty()) {
      generations_.push_back(1);
      return {static_cast<std::uint32_t>(generations_.size() - 1), 1};
    }
    const std::uint32_t index = free_.back();
    free_.pop_back();
    return {index, generations_[index]};
  }
  void give(DisplayId id) {
    std::lock_guard lock(mutex_);
    // The slot's next owner gets the next generation; a slot that has run through every
    // generation is retired rather than wrapped round to one an old id may still hold.
    if (++generations_[id.index] != 0) free_.push_back(id.index);
  }

 private:
  std::mutex mutex_;
  std::vector<std::uint32_t> generations_;  // by slot: its current (or next) owner's generation
  std::vector<std::uint32_t> free_;
};

IdTable& idTable() {
  static IdTable* table = new IdTable;  // never destroyed: objects may outlive static destruction
  return *table;
}

}  // namespace

OwnDisplayId::OwnDisplayId() : id_(idTable().take()) {}
OwnDisplayId::~OwnDisplayId() { idTable().give(id_); }

DisplayObject::~DisplayObject() = default;

void DisplayObject::removeSelf() {
  if (parent_) parent_->remove(this);
}

void DisplayObject::toFront() {
  if (!parent_) return;
  auto& kids = parent_->children_;
  auto it =
      std::find_if(kids.begin(), kids.end(), [this](const DisplayHandle& h) { return h.get() == this; });
  if (it == kids.end()) return;
  DisplayHandle self = *it;
  kids.erase(it);
  kids.push_back(std::move(self));
}

Point DisplayObject::localToParent(Point p) const {
  const double rad = rotation * std::numbers::pi / 180.0;
  const double c = std::cos(rad), s = std::sin(rad);
  const double sx = p.x * xScale, sy = p.y * yScale;
  return {x + sx * c - sy * s, y + sx * s + sy * c};
}

Point DisplayObject::parentToLocal(Point p) const {
  const double rad = rotation * std::numbers::pi / 180.0;
  const double c = std::cos(rad), s = std::sin(rad);
  const double dx = p.x - x, dy = p.y - y;
  const double rx = dx * c + dy * s, ry = -dx * s + dy * c;
  return {xScale != 0 ? rx / xScale : 0, yScale != 0 ? ry / yScale : 0};
}

Point DisplayObject::localToContent(Point p) const {
  for (const DisplayObject* o = this; o; o = o->parent_) p = o->localToParent(p);
  return p;
}

Point DisplayObject::contentToLocal(Point p) const {
  std::vector<const DisplayObject*> chain;
  for (const DisplayObject* o = this; o; o = o->parent_) chain.push_back(o);
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) p = (*it)->parentToLocal(p);
  return p;
}

Bounds DisplayObject::contentBounds() const {
  if (kind() == DisplayKind::group) {
    // Tighter than the corners of the local box when the children are rotated.
    Bounds out = Bounds::none();
    for (const auto& child : static_cast<const Group*>(this)->children())
      out = out.united(child->contentBounds());
    return out;
  }
  return transformBox(localBounds(), [this](Point p) { return localToContent(p); });
}

bool DisplayObject::isShownInTree() const {
  for (const DisplayObject* o = this; o; o = o->parent_) {
    if (!o->isVisible || o->alpha <= 0) return false;
  }
  return true;
}

Group::~Group() {
  for (auto& child : children_) child->parent_ = nullptr;
}

Bounds Group::localBounds() const {
  Bounds out = Bounds::none();
  for (const auto& child : children_) {
    out = out.united(transformBox(child->localBounds(), [&](Point p) { return child->localToParent(p); }));
  }
  return out;
}

void Group::insert(const DisplayHandle& child) { insert(children_.size(), child); }

void Group::insert(std::size_t index, const DisplayHandle& child) {
  if (!child) return;
  for (const DisplayObject* o = this; o; o = o->parent_) {
    if (o == child.get()) return;  // a group cannot hold its own ancestor
  }
  DisplayHandle keep = child;  // the old parent may hold the last reference
  if (keep->parent_) keep->parent_->remove(keep.get());
  index = std::min(index, children_.size());
  children_.insert(children_.begin() + static_cast<std::ptrdiff_t>(index), keep);
  keep->parent_ = this;
}

void Group::remove(DisplayObject* child) {
  auto it = std::find_if(children_.begin(), children_.end(),
                         [child](const DisplayHandle& h) { return h.get() == child; });
  if (it == children_.end()) return;
  DisplayHandle keep = std::move(*it);  // destroyed after the list is consistent again
  children_.erase(it);
  keep->parent_ = nullptr;
}

void Group::clear() {
  auto old = std::move(children_);
  children_.clear();
  for (auto& child : old) child->parent_ = nullptr;
}

Bounds RectShape::localBounds() const { return anchoredBox(width, height, anchorX, anchorY); }

Bounds CircleShape::localBounds() const { return anchoredBox(2 * radius, 2 * radius, anchorX, anchorY); }

Bounds LineShape::localBounds() const {
  Bounds b = pointsBox(points);
  if (b.empty()) return b;
  const double half = strokeWidth / 2;
  return {b.xMin - half, b.yMin - half, b.xMax + half, b.yMax + half};
}

Bounds PolygonShape::localBounds() const {
  const Bounds b = pointsBox(vertices);
  if (b.empty()) return b;
  return anchoredBox(b.width(), b.height(), anchorX, anchorY);
}

Bounds Image::localBounds() const { return anchoredBox(width, height, anchorX, anchorY); }

}  // namespace tr::platform
