// The game launched on the virtual clock with today's puzzle held (text styles, image sheets and
// sounds loaded), a group on top of the stage and a scope for the component under test (standing
// for the view or the visit that owns it), and every sound played noted as "ms name volume".
#pragma once

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "game_world.hpp"
#include "platform/display.hpp"
#include "platform/scope.hpp"
#include "scenes/screens/scene_context.hpp"

namespace tr::testing {

class PlayWorld {
 public:
  PlayWorld() {
    world.server().script({Reply{envelope(puzzleJson())}});
    world.launch();
    world.runUntil(1000);  // the puzzle is in and the game scene up
    group = std::make_shared<platform::Group>();
    world.rt().stage().insert(group);
    world.rt().audio().onPlay = [this](const platform::Sound& s, double volume) {
      std::string name = s.path().substr(s.path().find_last_of('/') + 1);
      name = name.substr(0, name.find('.'));
      sounds.push_back(std::to_string(std::lround(world.nowMs())) + " " + name + " " + fixed(volume));
    };
  }

  const scenes::SceneContext& ctx() { return world.ctx(); }
  void advance(double ms) { world.runUntil(world.nowMs() + ms); }

  static std::string fixed(double v) {
    char b[32];
    std::snprintf(b, sizeof b, "%.2f", v);
    return b;
  }

  GameWorld world;
  std::shared_ptr<platform::Group> group;
  platform::Scope scope{world.rt()};
  std::vector<std::string> sounds;
};

}  // namespace tr::testing
