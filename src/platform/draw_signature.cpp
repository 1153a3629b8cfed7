#include "platform/draw_signature.hpp"

#include <cstring>

namespace tr::platform {
namespace {

// FNV-1a over the bytes of each value.
class Hasher {
 public:
  template <class T>
  void add(const T& value) {
    unsigned char bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));
    for (unsigned char b : bytes) h_ = (h_ ^ b) * 0x100000001b3ULL;
  }
  void add(const Color& c) {
    add(c.r);
    add(c.g);
    add(c.b);
    add(c.a);
  }
  void add(const Point& p) {
    add(p.x);
    add(p.y);
  }
  std::uint64_t value() const { return h_; }

 private:
  std::uint64_t h_ = 0xcbf29ce484222325ULL;
};

void addShape(Hasher& h, const Shape& s) {
  h.add(s.fill);
  h.add(s.stroke);
  h.add(s.strokeWidth);
  h.add(s.sunbeam.has_value());
  if (s.sunbeam) {
    h.add(s.sunbeam->posX);
    h.add(s.sunbeam->posY);
    h.add(s.sunbeam->aspectRatio);
    h.add(s.sunbeam->seed);
  }
}

void addObject(Hasher& h, const DisplayObject& o) {
  const DisplayKind kind = o.kind();
  h.add(&o);  // another object in the same place is another frame (its cached pixels differ)
  h.add(kind);
  h.add(o.isVisible);
  h.add(o.alpha);
  if (!o.isVisible || o.alpha <= 0) return;  // nothing below it is drawn
  h.add(o.x);
  h.add(o.y);
  h.add(o.rotation);
  h.add(o.xScale);
  h.add(o.yScale);
  h.add(o.anchorX);
  h.add(o.anchorY);
  switch (kind) {
    case DisplayKind::group:
    case DisplayKind::scrollView: {
      const auto& g = static_cast<const Group&>(o);
      h.add(g.clip.has_value());
      if (g.clip) {
        h.add(g.clip->xMin);
        h.add(g.clip->yMin);
        h.add(g.clip->xMax);
        h.add(g.clip->yMax);
      }
      h.add(g.children().size());
      for (const auto& child : g.children()) addObject(h, *child);
      break;
    }
    case DisplayKind::image: {
      const auto& i = static_cast<const Image&>(o);
      h.add(i.sheet.get());
      h.add(i.frame);
      h.add(i.width);
      h.add(i.height);
      break;
    }
    case DisplayKind::rect: {
      const auto& r = static_cast<const RectShape&>(o);
      addShape(h, r);
      h.add(r.width);
      h.add(r.height);
      h.add(r.cornerRadius);
      break;
    }
    case DisplayKind::circle: {
      const auto& c = static_cast<const CircleShape&>(o);
      addShape(h, c);
      h.add(c.radius);
      break;
    }
    case DisplayKind::line: {
      const auto& l = static_cast<const LineShape&>(o);
      addShape(h, l);
      h.add(l.points.size());
      for (Point p : l.points) h.add(p);
      break;
    }
    case DisplayKind::polygon: {
      const auto& p = static_cast<const PolygonShape&>(o);
      addShape(h, p);
      h.add(p.vertices.size());
      for (Point v : p.vertices) h.add(v);
      break;
    }
  }
}

}  // namespace

std::uint64_t drawSignature(const DisplayObject& root) {
  Hasher h;
  addObject(h, root);
  return h.value();
}

}  // namespace tr::platform
