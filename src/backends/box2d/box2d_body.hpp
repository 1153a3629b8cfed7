// A platform Body over one b2Body with one fixture. The world creates and destroys it; the body
// keeps its display object in step with the simulation.
#pragma once

#include <box2d/b2_body.h>
#include <box2d/b2_world.h>

#include <memory>

#include "platform/physics.hpp"

namespace tr::backends::box2d {

class Box2dBody final : public platform::Body, public std::enable_shared_from_this<Box2dBody> {
 public:
  // Creates the b2Body in `world` at the object's position and rotation (origin when no object).
  // Throws std::invalid_argument for a shape Box2D cannot take (no size, a degenerate or too large
  // polygon, numbers that are not finite).
  Box2dBody(b2World& world, const platform::DisplayHandle& object, const platform::BodyDef& def,
            platform::BodyRecord record);
  ~Box2dBody() override = default;  // the world destroys the b2Body

  platform::Point position() const override;
  double rotation() const override;
  void setTransform(platform::Point p, double rotationDegrees) override;
  platform::Point linearVelocity() const override;
  void setLinearVelocity(platform::Point v) override;
  double angularVelocity() const override;
  void setAngularVelocity(double degreesPerSecond) override;
  void applyLinearImpulse(platform::Point impulse) override;
  void applyAngularImpulse(double impulse) override;

  b2Body* native() const { return body_; }

  // An object moved by hand since the last sync moves the body there (velocity kept).
  void pullFromObject();
  // Writes the body's position and rotation into its object.
  void pushToObject();

  void markRemoved() { removed_ = true; }  // its handles are empty from now on

 private:
  b2Body* body_ = nullptr;
  // What the object last got from us, to tell a move by hand from our own write.
  double syncedX_ = 0, syncedY_ = 0, syncedRotation_ = 0;
};

}  // namespace tr::backends::box2d
