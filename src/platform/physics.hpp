// A 2D rigid-body world in content units. The metre scale lives in the backend, in one place.
// Bodies follow display objects: after each step the world moves each body's object.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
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

// What a body stands for, handed back in contacts: a kind ("Tile", "Border"), a name, a number.
struct BodyRecord {
  std::string objectType;
  std::string name;
  int id = 0;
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

  bool removed() const { return removed_; }  // removeBody was called: the handle is empty from then on

  std::weak_ptr<DisplayObject> object;  // moved to follow the body after each step
  BodyRecord record;                    // the caller's record, handed back in contacts

 protected:
  bool removed_ = false;
};

// A body that cannot dangle: empty once the body is removed (or the world has gone).
class BodyHandle {
 public:
  BodyHandle() = default;
  explicit BodyHandle(std::weak_ptr<Body> body) : body_(std::move(body)) {}
  Body* get() const {
    auto b = body_.lock();
    return b && !b->removed() ? b.get() : nullptr;
  }
  explicit operator bool() const { return get() != nullptr; }
  // For code that knows the body is there; an empty handle is a programming error.
  Body* operator->() const {
    Body* b = get();
    if (!b) throw std::logic_error("body removed");
    return b;
  }
  bool operator==(const BodyHandle& o) const { return get() == o.get(); }

 private:
  std::weak_ptr<Body> body_;
};

struct Contact {
  BodyHandle a, b;
  const BodyRecord& recordA;
  const BodyRecord& recordB;
};

using ContactListenerId = std::uint64_t;

class PhysicsWorld {
 public:
  virtual ~PhysicsWorld() = default;
  virtual void start() = 0;  // bodies step from now on
  virtual void pause() = 0;
  virtual bool running() const = 0;
  virtual void setGravity(Point g) = 0;  // content units a second squared

  // Adds a body at the object's position and rotation; the object then follows it.
  virtual BodyHandle addBody(const DisplayHandle& object, const BodyDef& def, BodyRecord record = {}) = 0;
  // The handle is empty at once; the body itself goes after the step when called inside one.
  // A handle already empty is left alone.
  virtual void removeBody(const BodyHandle& body) = 0;
  virtual std::size_t bodyCount() const = 0;

  virtual void step(double seconds) = 0;  // no-op while paused; contacts are reported after it

  // Begin-contact reports, delivered after the step that found them, to every listener in the
  // order they were added. A listener removed during a delivery hears nothing more.
  ContactListenerId addContactListener(std::function<void(const Contact&)> listener);
  bool removeContactListener(ContactListenerId id);
  std::size_t contactListenerCount() const { return contactListeners_.size(); }

 protected:
  void deliverContact(const Contact& contact);

 private:
  std::vector<std::pair<ContactListenerId, std::function<void(const Contact&)>>> contactListeners_;
  ContactListenerId nextContactListener_ = 1;
};

std::unique_ptr<PhysicsWorld> makePhysicsWorld();  // Box2D behind it

}  // namespace tr::platform
