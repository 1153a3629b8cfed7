// PhysicsWorld over a b2World. Contacts are collected while Box2D steps and handed to the game
// after the step, when bodies may be created and destroyed again.
#include <box2d/b2_contact.h>
#include <box2d/b2_fixture.h>
#include <box2d/b2_world.h>
#include <box2d/b2_world_callbacks.h>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "backends/box2d/box2d_body.hpp"
#include "backends/box2d/box2d_units.hpp"
#include "platform/physics.hpp"

namespace tr::backends::box2d {
namespace {

using platform::Body;
using platform::BodyDef;
using platform::Point;

constexpr int kVelocityIterations = 8;
constexpr int kPositionIterations = 3;
constexpr double kDefaultGravity = 9.8 * kUnitsPerMetre;  // content units/s^2, downwards

Box2dBody* ownerOf(b2Fixture* f) { return reinterpret_cast<Box2dBody*>(f->GetBody()->GetUserData().pointer); }

// Runs inside b2World::Step, where the world is locked: it only takes notes.
class ContactCollector final : public b2ContactListener {
 public:
  void BeginContact(b2Contact* contact) override {
    begun.emplace_back(ownerOf(contact->GetFixtureA()), ownerOf(contact->GetFixtureB()));
  }
  std::vector<std::pair<Box2dBody*, Box2dBody*>> begun;
};

class Box2dWorld final : public platform::PhysicsWorld {
 public:
  Box2dWorld() : world_(b2Vec2(0, toMetres(kDefaultGravity))) { world_.SetContactListener(&collector_); }

  void start() override { running_ = true; }
  void pause() override { running_ = false; }
  bool running() const override { return running_; }
  void setGravity(Point g) override { world_.SetGravity(toMetres(g)); }

  platform::BodyHandle addBody(const platform::DisplayHandle& object, const BodyDef& def,
                               platform::BodyRecord record) override {
    bodies_.push_back(std::make_shared<Box2dBody>(world_, object, def, std::move(record)));
    return platform::BodyHandle(bodies_.back());
  }

  void removeBody(const platform::BodyHandle& handle) override {
    Body* body = handle.get();
    if (!body) return;
    auto it = std::find_if(bodies_.begin(), bodies_.end(), [&](const auto& b) { return b.get() == body; });
    if (it == bodies_.end()) return;
    (*it)->markRemoved();
    // Contacts still to be delivered may name it: it goes once they are.
    if (world_.IsLocked() || delivering_) return;
    destroy(it);
  }

  std::size_t bodyCount() const override {
    return std::count_if(bodies_.begin(), bodies_.end(), [](const auto& b) { return !b->removed(); });
  }

  void step(double seconds) override {
    if (!running_ || delivering_ || !(seconds > 0)) return;
    for (auto& b : bodies_) b->pullFromObject();
    world_.Step(static_cast<float>(seconds), kVelocityIterations, kPositionIterations);
    for (auto& b : bodies_) b->pushToObject();
    deliverContacts();
  }

 private:
  void deliverContacts() {
    // Held by share, so a body removed by one report is still there for the rest of the step.
    std::vector<std::pair<std::shared_ptr<Box2dBody>, std::shared_ptr<Box2dBody>>> begun;
    for (const auto& [a, b] : collector_.begun) begun.emplace_back(shared(a), shared(b));
    collector_.begun.clear();
    // Removals asked for by the reports wait until the last one, even when a listener throws.
    struct Delivering {
      Box2dWorld& w;
      explicit Delivering(Box2dWorld& world) : w(world) { w.delivering_ = true; }
      ~Delivering() {
        w.delivering_ = false;
        w.destroyPendingRemovals();
      }
    } delivering(*this);
    for (const auto& [a, b] : begun) {
      // A body removed by an earlier report of this step reports nothing more.
      if (a->removed() || b->removed()) continue;
      deliverContact(
          platform::Contact{platform::BodyHandle(a), platform::BodyHandle(b), a->record, b->record});
    }
  }

  void destroyPendingRemovals() {
    for (auto it = bodies_.begin(); it != bodies_.end();) {
      it = (*it)->removed() ? destroy(it) : std::next(it);
    }
  }

  static std::shared_ptr<Box2dBody> shared(Box2dBody* body) { return body->shared_from_this(); }
  std::vector<std::shared_ptr<Box2dBody>>::iterator destroy(
      std::vector<std::shared_ptr<Box2dBody>>::iterator it) {
    world_.DestroyBody((*it)->native());
    return bodies_.erase(it);
  }

  ContactCollector collector_;  // outlives the world that calls it
  b2World world_;
  std::vector<std::shared_ptr<Box2dBody>> bodies_;  // handles hold them weakly
  bool running_ = false;
  bool delivering_ = false;
};

}  // namespace
}  // namespace tr::backends::box2d

namespace tr::platform {

std::unique_ptr<PhysicsWorld> makePhysicsWorld() { return std::make_unique<backends::box2d::Box2dWorld>(); }

}  // namespace tr::platform
