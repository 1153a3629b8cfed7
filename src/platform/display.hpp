// The display tree: groups, sheet images, shapes. Objects are shared: a group holds its children,
// callers hold handles; an object removed from the tree stays valid until the last handle goes.
// Coordinates are content units, rotation is degrees clockwise, anchors run 0..1 over the object.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/geometry.hpp"

namespace tr::platform {

class Group;
class ImageSheet;
struct TouchEvent;
struct TapEvent;

enum class DisplayKind { group, image, rect, circle, line, polygon, scrollView };

// What names a display object to whatever outlives it (the renderer's caches): a slot and the
// slot's generation, as Box2D names its bodies. An object's end frees its slot, and the next
// object given that slot gets the next generation, so an object made at a freed address (or in a
// freed slot) is never taken for the one before it.
struct DisplayId {
  std::uint32_t index = 0;
  std::uint32_t generation = 0;  // 0 for no object; live objects start at 1
  // One number for hash maps: slot and generation together never repeat while the program runs.
  std::uint64_t key() const { return static_cast<std::uint64_t>(generation) << 32 | index; }
  friend bool operator==(const DisplayId&, const DisplayId&) = default;
};

// A DisplayId held for the life of its owner: taken when made, given back at the end. A copy takes
// an id of its own, and assignment leaves the id where it is.
class OwnDisplayId {
 public:
  OwnDisplayId();
  OwnDisplayId(const OwnDisplayId&) : OwnDisplayId() {}
  OwnDisplayId& operator=(const OwnDisplayId&) { return *this; }
  ~OwnDisplayId();
  DisplayId get() const { return id_; }

 private:
  DisplayId id_;
};

class DisplayObject : public std::enable_shared_from_this<DisplayObject> {
 public:
  virtual ~DisplayObject();
  virtual DisplayKind kind() const = 0;

  DisplayId id() const { return id_.get(); }  // its own for its whole life

  double x = 0, y = 0;
  double rotation = 0;  // degrees
  double xScale = 1, yScale = 1;
  double alpha = 1;
  double anchorX = 0.5, anchorY = 0.5;  // ignored by groups: a group's origin is its (x, y)
  bool isVisible = true;
  bool isHitTestable = false;  // receives touches and taps while invisible or transparent
  std::string name;            // free label, shown by the driver's dump
  std::string shortcut;        // a key that taps it ("Escape", "Ctrl+H"): see platform/shortcuts.hpp

  // Touch and tap listeners: return true when the event was handled, which stops it.
  std::function<bool(const TouchEvent&)> onTouch;
  std::function<bool(const TapEvent&)> onTap;

  Group* parent() const { return parent_; }
  void removeSelf();  // harmless when not in a group
  void toFront();     // last child of its parent, drawn on top

  // Untransformed box of the object's own drawing, relative to its (x, y).
  virtual Bounds localBounds() const = 0;
  // The box in content coordinates, through every parent's transform.
  Bounds contentBounds() const;
  Point localToContent(Point p) const;  // from this object's local frame (before anchor) to content
  Point contentToLocal(Point p) const;

  // Visible and not transparent, along with every parent (what is drawn).
  bool isShownInTree() const;
  // The (x, y, rotation, scale) step from this object's local frame to its parent's.
  Point localToParent(Point p) const;
  Point parentToLocal(Point p) const;

  // The text a text object shows (bitmap texts override it); the driver lists these.
  virtual std::optional<std::string> textContent() const { return std::nullopt; }

 protected:
  DisplayObject() = default;

 private:
  friend class Group;
  Group* parent_ = nullptr;
  OwnDisplayId id_;
};

using DisplayHandle = std::shared_ptr<DisplayObject>;

class Group : public DisplayObject {
 public:
  ~Group() override;  // children still held elsewhere are left without a parent
  DisplayKind kind() const override { return DisplayKind::group; }
  Bounds localBounds() const override;  // union of the children's boxes

  // Inserts at the top (or at index), taking the object out of any group it was in. Inserting
  // the group itself or one of its parents does nothing.
  void insert(const DisplayHandle& child);
  void insert(std::size_t index, const DisplayHandle& child);
  void remove(DisplayObject* child);  // harmless when not a child
  void clear();

  const std::vector<DisplayHandle>& children() const { return children_; }
  std::size_t numChildren() const { return children_.size(); }

  // Draw and hit-test only inside this box (local units) when set: the scroll view uses it.
  std::optional<Bounds> clip;

  // Makes a T inside this group: group.add<RectShape>(w, h).
  template <class T, class... Args>
  std::shared_ptr<T> add(Args&&... args) {
    auto obj = std::make_shared<T>(std::forward<Args>(args)...);
    insert(obj);
    return obj;
  }

 private:
  friend class DisplayObject;
  std::vector<DisplayHandle> children_;
};

// Rays from a centre point, drawn inside a shape's fill; a new seed moves the rays (shimmer).
struct SunbeamFill {
  double posX = 0.5, posY = 0.5;  // centre, as a share of the shape's box
  double aspectRatio = 1;         // width over height
  double seed = 0;
};

class Shape : public DisplayObject {
 public:
  Color fill{1, 1, 1, 1};
  Color stroke{0, 0, 0, 0};
  double strokeWidth = 0;
  std::optional<SunbeamFill> sunbeam;  // replaces the plain fill when set
};

class RectShape : public Shape {
 public:
  RectShape(double w, double h, double radius = 0) : width(w), height(h), cornerRadius(radius) {}
  DisplayKind kind() const override { return DisplayKind::rect; }
  Bounds localBounds() const override;
  double width, height;
  double cornerRadius;  // 0: square corners
};

class CircleShape : public Shape {
 public:
  explicit CircleShape(double r) : radius(r) {}
  DisplayKind kind() const override { return DisplayKind::circle; }
  Bounds localBounds() const override;
  double radius;
};

// A polyline through points relative to (x, y); drawn in `stroke` at `strokeWidth`.
class LineShape : public Shape {
 public:
  explicit LineShape(std::vector<Point> pts) : points(std::move(pts)) {
    stroke = {1, 1, 1, 1};
    strokeWidth = 1;
  }
  DisplayKind kind() const override { return DisplayKind::line; }
  Bounds localBounds() const override;
  std::vector<Point> points;
};

// A filled polygon; its vertices are centred on (x, y) by their bounding box, as anchors expect.
class PolygonShape : public Shape {
 public:
  explicit PolygonShape(std::vector<Point> verts) : vertices(std::move(verts)) {}
  DisplayKind kind() const override { return DisplayKind::polygon; }
  Bounds localBounds() const override;
  std::vector<Point> vertices;
};

// A frame of a loaded image sheet, drawn at width x height content units.
class Image : public DisplayObject {
 public:
  Image(std::shared_ptr<const ImageSheet> sheet, int frame, double w, double h)
      : sheet(std::move(sheet)), frame(frame), width(w), height(h) {}
  DisplayKind kind() const override { return DisplayKind::image; }
  Bounds localBounds() const override;
  std::shared_ptr<const ImageSheet> sheet;
  int frame;  // 1-based, as sheet descriptions number them
  double width, height;
};

}  // namespace tr::platform
