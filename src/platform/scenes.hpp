// Scenes and the one overlay. A scene object lives for the process; its view (a group) is made
// afresh for each visit and discarded whenever another scene opens.
//
// gotoScene(B) from A: B.create (new view), A.hide(will), B.show(will), the effect, A.hide(did),
// B.show(did), then A.destroy and A's view is discarded. Going to the scene already shown hides,
// destroys, creates and shows it again, so it runs its visit afresh. A gotoScene made while one is
// under way runs after it. Opening a scene first hides the overlay.
//
// showAgain() is that same visit afresh for a new layout (the screen was resized): the current
// scene with the parameters its paramsToShowAgain gives, the overlay left as it is.
//
// The current scene's name and view switch to B at B.create; onChange reports a change once it is
// complete (after the did phases). Without an effect, a change runs inside gotoScene. An overlay
// stops being modal and stops being named the moment its hide begins. An unknown scene name is a
// programming error: std::invalid_argument.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "platform/display.hpp"
#include "platform/timers.hpp"
#include "platform/transitions.hpp"

namespace tr::platform {

enum class ScenePhase { will, did };

class Scene {
 public:
  virtual ~Scene() = default;
  virtual void create(Group& /*view*/, const nlohmann::json& /*params*/) {}
  virtual void show(ScenePhase, Group& /*view*/, const nlohmann::json& /*params*/) {}
  virtual void hide(ScenePhase, Group& /*view*/) {}
  virtual void destroy(Group& /*view*/) {}
  // The parameters to show it with again for a new layout: a scene whose parameters ask for a
  // one-off step (count a game, show an advert) says which of them not to repeat.
  virtual nlohmann::json paramsToShowAgain(const nlohmann::json& params) const { return params; }
  // False while a new visit would lose what this one is waiting for (an answer's results on their
  // way); the scene that follows is made for the new layout anyway.
  virtual bool canShowAgain() const { return true; }
};

struct SceneChange {
  double timeMs = 0;  // length of the effect (a cross-fade); 0: at once
};

class InputDispatcher;

class SceneManager {
 public:
  // Scenes are drawn in `sceneLayer`, the overlay in `overlayLayer` (above it).
  SceneManager(Group& sceneLayer, Group& overlayLayer, Timers& timers, Transitions& transitions,
               InputDispatcher& input);
  SceneManager(const SceneManager&) = delete;
  SceneManager& operator=(const SceneManager&) = delete;
  bool changing() const;  // a scene change's effect is under way

  void registerScene(const std::string& name, std::shared_ptr<Scene> scene);
  bool has(const std::string& name) const;

  void gotoScene(const std::string& name, nlohmann::json params = nlohmann::json::object(),
                 SceneChange change = {});

  // Opens `name` as the overlay over the current scene; a modal one keeps touches from the scene.
  // It fades in over fadeMs. Showing an overlay while one is shown replaces it.
  void showOverlay(const std::string& name, nlohmann::json params = nlohmann::json::object(),
                   double fadeMs = 0, bool isModal = true);
  void hideOverlay(double fadeMs = 0);  // hide(will), fade, hide(did), destroy
  // The current scene once more, made anew for the content area as it is now (after a change
  // under way, if one is); the overlay stays. Nothing when a scene change is waiting (that scene
  // is made for the new area anyway) or when the scene cannot be shown again now.
  void showAgain();

  std::string currentSceneName() const;  // "" before the first scene
  std::optional<std::string> overlayName() const;
  Group* currentView() const;
  Scene* scene(const std::string& name) const;

  // Called after every change of scene or overlay (the driver's trace uses it).
  std::function<void(const std::string& what, const std::string& name)> onChange;

 private:
  struct Impl;
  std::shared_ptr<Impl> impl_;
};

}  // namespace tr::platform
