#include "backends/box2d/box2d_body.hpp"

#include <box2d/b2_circle_shape.h>
#include <box2d/b2_common.h>
#include <box2d/b2_fixture.h>
#include <box2d/b2_polygon_shape.h>

#include <cmath>
#include <stdexcept>
#include <string>

#include "backends/box2d/box2d_units.hpp"

namespace tr::backends::box2d {
namespace {

using platform::BodyDef;
using platform::BodyType;
using platform::Point;

void requireFinite(double v, const char* what) {
  if (!std::isfinite(v)) throw std::invalid_argument(std::string("physics body: ") + what + " is not finite");
}

// A convex polygon from the def's points (offsets from the body's centre). Box2D takes the convex
// hull and asserts on fewer than three distinct corners, so that case is refused here first.
b2PolygonShape polygonShape(const std::vector<Point>& points) {
  if (points.size() < 3 || points.size() > static_cast<std::size_t>(b2_maxPolygonVertices)) {
    throw std::invalid_argument("physics body: a polygon needs 3 to " +
                                std::to_string(b2_maxPolygonVertices) + " points, got " +
                                std::to_string(points.size()));
  }
  b2Vec2 verts[b2_maxPolygonVertices];
  for (std::size_t i = 0; i < points.size(); ++i) {
    requireFinite(points[i].x, "a polygon point");
    requireFinite(points[i].y, "a polygon point");
    verts[i] = toMetres(points[i]);
  }
  // Twice the largest triangle on the first point: zero when every point is on one line.
  double largest = 0;
  for (std::size_t i = 1; i < points.size(); ++i) {
    for (std::size_t j = i + 1; j < points.size(); ++j) {
      const b2Vec2 e1 = verts[i] - verts[0], e2 = verts[j] - verts[0];
      largest = std::max(largest, std::abs(static_cast<double>(b2Cross(e1, e2))));
    }
  }
  if (largest < 4.0 * b2_linearSlop * b2_linearSlop) {
    throw std::invalid_argument("physics body: the polygon has no area");
  }
  b2PolygonShape shape;
  shape.Set(verts, static_cast<int>(points.size()));
  return shape;
}

// The object's own size when the def gives none.
Point boxSize(const platform::DisplayHandle& object, const BodyDef& def) {
  Point size{def.width, def.height};
  if ((size.x <= 0 || size.y <= 0) && object) {
    const platform::Bounds b = object->localBounds();
    size = {b.width() * object->xScale, b.height() * object->yScale};
  }
  requireFinite(size.x, "the width");
  requireFinite(size.y, "the height");
  if (size.x <= 0 || size.y <= 0)
    throw std::invalid_argument("physics body: a box needs a width and a height");
  return size;
}

void addFixture(b2Body* body, const platform::DisplayHandle& object, const BodyDef& def) {
  b2FixtureDef fixture;
  fixture.density = static_cast<float>(def.density);  // kg per square metre
  fixture.friction = static_cast<float>(def.friction);
  fixture.restitution = static_cast<float>(def.bounce);
  fixture.isSensor = def.isSensor;

  b2PolygonShape polygon;
  b2CircleShape circle;
  if (!def.polygon.empty()) {
    polygon = polygonShape(def.polygon);
    fixture.shape = &polygon;
  } else if (def.radius > 0) {
    circle.m_radius = toMetres(def.radius);
    fixture.shape = &circle;
  } else {
    const Point size = boxSize(object, def);
    polygon.SetAsBox(toMetres(size.x / 2), toMetres(size.y / 2));  // half sizes
    fixture.shape = &polygon;
  }
  body->CreateFixture(&fixture);
}

}  // namespace

Box2dBody::Box2dBody(b2World& world, const platform::DisplayHandle& obj, const BodyDef& def,
                     platform::BodyRecord rec) {
  for (double v : {def.width, def.height, def.radius, def.density, def.friction, def.bounce,
                   def.linearDamping, def.angularDamping}) {
    requireFinite(v, "a size or material value");
  }
  object = obj;
  record = std::move(rec);
  if (obj) {
    requireFinite(obj->x, "the object's x");
    requireFinite(obj->y, "the object's y");
    requireFinite(obj->rotation, "the object's rotation");
    syncedX_ = obj->x;
    syncedY_ = obj->y;
    syncedRotation_ = obj->rotation;
  }

  b2BodyDef bd;
  bd.type = def.type == BodyType::dynamicBody ? b2_dynamicBody : b2_staticBody;
  bd.position = toMetres(Point{syncedX_, syncedY_});
  bd.angle = toRadians(syncedRotation_);
  bd.linearDamping = static_cast<float>(def.linearDamping);
  bd.angularDamping = static_cast<float>(def.angularDamping);
  bd.userData.pointer = reinterpret_cast<uintptr_t>(this);
  body_ = world.CreateBody(&bd);
  try {
    addFixture(body_, obj, def);
  } catch (...) {
    world.DestroyBody(body_);
    throw;
  }
}

Point Box2dBody::position() const { return toUnits(body_->GetPosition()); }

double Box2dBody::rotation() const { return toDegrees(body_->GetAngle()); }

void Box2dBody::setTransform(Point p, double rotationDegrees) {
  body_->SetTransform(toMetres(p), toRadians(rotationDegrees));
  if (auto obj = object.lock()) {
    obj->x = p.x;
    obj->y = p.y;
    obj->rotation = rotationDegrees;
    syncedX_ = p.x;
    syncedY_ = p.y;
    syncedRotation_ = rotationDegrees;
  }
}

Point Box2dBody::linearVelocity() const { return toUnits(body_->GetLinearVelocity()); }

void Box2dBody::setLinearVelocity(Point v) { body_->SetLinearVelocity(toMetres(v)); }

double Box2dBody::angularVelocity() const { return toDegrees(body_->GetAngularVelocity()); }

void Box2dBody::setAngularVelocity(double degreesPerSecond) {
  body_->SetAngularVelocity(toRadians(degreesPerSecond));
}

// Box2D's own unit, kg m/s, with the mass from density x area in square metres: a 36-unit tile of
// density 1 weighs 0.81 kg, so an impulse of 10 sets it moving at about 490 content units a second.
void Box2dBody::applyLinearImpulse(Point impulse) {
  body_->ApplyLinearImpulseToCenter(b2Vec2(static_cast<float>(impulse.x), static_cast<float>(impulse.y)),
                                    true);
}

// kg m^2/s; positive turns clockwise on screen.
void Box2dBody::applyAngularImpulse(double impulse) {
  body_->ApplyAngularImpulse(static_cast<float>(impulse), true);
}

void Box2dBody::pullFromObject() {
  auto obj = object.lock();
  if (!obj) return;
  if (obj->x == syncedX_ && obj->y == syncedY_ && obj->rotation == syncedRotation_) return;
  if (!std::isfinite(obj->x) || !std::isfinite(obj->y) || !std::isfinite(obj->rotation)) return;
  setTransform({obj->x, obj->y}, obj->rotation);
}

void Box2dBody::pushToObject() {
  auto obj = object.lock();
  if (!obj) return;
  const b2Vec2 p = body_->GetPosition();
  const float angle = body_->GetAngle();
  // Unmoved since the last sync: the object keeps its exact values rather than float-rounded ones.
  if (p.x == toMetres(syncedX_) && p.y == toMetres(syncedY_) && angle == toRadians(syncedRotation_)) return;
  obj->x = syncedX_ = toUnits(p.x);
  obj->y = syncedY_ = toUnits(p.y);
  obj->rotation = syncedRotation_ = toDegrees(angle);
}

}  // namespace tr::backends::box2d
