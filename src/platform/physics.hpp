// A 2D rigid-body world in content units. The metre scale lives in the backend, in one place.
// Bodies follow display objects: after each step the world moves each body's object.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/display.hpp"
#include "platform/geometry.hpp"

namespace tr::platform {

enum class BodyType { staticBody, dynamicBody };

struct BodyDef {
  BodyType type = BodyType::dynamicBody;
  // Shape: a box of the object's size (width x height) unless `radius` or `polygon` is given.
  double width = 0, height = 0;
  double radius = 0;
  std::vector<Point> polygon{};
  double density = 1;
  double friction = 0.2;
  double bounce = 0;  // restitution
  double linearDamping = 0, angularDamping = 0;
  bool isSensor = false;
};

class Body {
 public:
  virtual ~Body() = default;
  virtual Point position() const = 0;   // content units
  virtual double rotation() const = 0;  // degrees
  virtual void setTransform(Point p, double rotationDegrees) = 0;
  virtual Point linearVelocity() const = 0;  // content units a second
  virtual void setLinearVelocity(Point v) = 0;
  virtual double angularVelocity() const = 0;  // degrees a second
  virtual void setAngularVelocity(double degreesPerSecond) = 0;
  // Impulses in Box2D's own units, the mass being density x area in square metres (the backend
  // says the scale): kg m/s at the centre, and kg m^2/s with positive turning clockwise.
  virtual void applyLinearImpulse(Point impulse) = 0;
  virtual void applyAngularImpulse(double impulse) = 0;
  virtual void setLinearDamping(double d) = 0;
  virtual void setAngularDamping(double d) = 0;
  virtual bool awake() const = 0;

  std::weak_ptr<DisplayObject> object;  // moved to follow the body after each step
  std::shared_ptr<void> record;         // the caller's own record, handed back in contacts
};

struct Contact {
  Body* a;
  Body* b;
};

class PhysicsWorld {
 public:
  virtual ~PhysicsWorld() = default;
  virtual void start() = 0;  // bodies step from now on
  virtual void pause() = 0;
  virtual bool running() const = 0;
  virtual void setGravity(Point g) = 0;  // content units a second squared

  // Adds a body at the object's position and rotation; the object then follows it.
  virtual Body* addBody(const DisplayHandle& object, const BodyDef& def,
                        std::shared_ptr<void> record = {}) = 0;
  virtual void removeBody(Body* body) = 0;  // deferred to after the step when called inside one
  virtual std::size_t bodyCount() const = 0;

  virtual void step(double seconds) = 0;  // no-op while paused; contacts are reported after it

  // Begin-contact reports, delivered after the step that found them.
  std::function<void(const Contact&)> onBeginContact;
};

std::unique_ptr<PhysicsWorld> makePhysicsWorld();  // Box2D behind it

}  // namespace tr::platform
