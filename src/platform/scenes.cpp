#include "platform/scenes.hpp"

#include <deque>
#include <stdexcept>

#include "platform/input.hpp"

namespace tr::platform {

struct SceneManager::Impl : std::enable_shared_from_this<Impl> {
  Impl(SceneManager& o, Group& scenes, Group& overlays, Timers& t, Transitions& tr, InputDispatcher& in)
      : owner(o), sceneLayer(scenes), overlayLayer(overlays), timers(t), transitions(tr), input(in) {}

  struct Visit {
    std::string name;
    std::shared_ptr<Scene> scene;
    std::shared_ptr<Group> view;
    nlohmann::json params;
  };
  struct OverlayVisit : Visit {
    bool modal = true;
    bool shown = false;  // its show(did) has run
    TransitionId fade = 0;
    std::uint64_t generation = 0;
  };
  struct Pending {
    std::string name;
    nlohmann::json params;
    SceneChange change;
    bool keepOverlay = false;  // showAgain: the same screen laid out anew
  };
  struct Change {
    std::optional<Visit> from;
    Visit to;
    TransitionId fade = 0;
  };

  SceneManager& owner;
  Group& sceneLayer;
  Group& overlayLayer;
  Timers& timers;
  Transitions& transitions;
  InputDispatcher& input;
  std::map<std::string, std::shared_ptr<Scene>> scenes;

  std::optional<Visit> current;
  std::optional<Change> changing;  // an effect under way
  std::deque<Pending> queue;
  bool runningQueue = false;

  std::optional<OverlayVisit> overlay;  // fading in or shown
  std::optional<OverlayVisit> closing;  // fading out
  std::uint64_t generation = 0;

  std::shared_ptr<Scene> lookup(const std::string& name) const {
    auto it = scenes.find(name);
    if (it == scenes.end() || !it->second) throw std::invalid_argument("Unknown scene: " + name);
    return it->second;
  }

  void notify(const std::string& what, const std::string& name) {
    if (owner.onChange) owner.onChange(what, name);
  }

  // --- scenes ---

  void runQueue() {
    if (runningQueue) return;  // the outer call picks it up
    runningQueue = true;
    while (!queue.empty()) {
      if (changing) {
        // The game may have cancelled every transition, the effect's too: finish it now rather
        // than wait for ever.
        if (transitions.isRunning(changing->fade)) break;
        finishChange();
        continue;
      }
      Pending p = std::move(queue.front());
      queue.pop_front();
      begin(p);
    }
    runningQueue = false;
  }

  void begin(const Pending& p) {
    auto target = lookup(p.name);
    if (!p.keepOverlay) closeOverlayNow();
    const double effectMs = p.change.timeMs;
    if (current && current->name == p.name) {
      // Again: the old visit ends completely before the new one starts, as both share one state record.
      Visit old = std::move(*current);
      current.reset();
      old.scene->hide(ScenePhase::will, *old.view);
      old.scene->hide(ScenePhase::did, *old.view);
      old.scene->destroy(*old.view);
      old.view->removeSelf();
    }
    Change change{std::move(current), Visit{p.name, target, std::make_shared<Group>(), p.params}};
    current = change.to;
    sceneLayer.insert(change.to.view);
    target->create(*change.to.view, change.to.params);
    if (change.from) change.from->scene->hide(ScenePhase::will, *change.from->view);
    target->show(ScenePhase::will, *change.to.view, change.to.params);
    if (effectMs > 0) {
      std::weak_ptr<Group> in = change.to.view;
      std::weak_ptr<Group> out = change.from ? change.from->view : nullptr;
      if (auto v = in.lock()) v->alpha = 0;
      TweenOptions options;
      options.timeMs = effectMs;
      std::weak_ptr<Impl> self = weak_from_this();
      options.onComplete = [self] {
        if (auto impl = self.lock()) {
          // A goto from the did phases or destroy waits until this change is complete, as it does
          // for a change without an effect.
          const bool outer = !impl->runningQueue;
          impl->runningQueue = true;
          impl->finishChange();
          if (outer) impl->runningQueue = false;
          impl->runQueue();
        }
      };
      auto setter = [in, out](double k) {
        if (auto v = in.lock()) v->alpha = k;
        if (auto v = out.lock()) v->alpha = 1 - k;
      };
      change.fade = transitions.value(0, 1, setter, std::move(options));
      changing = std::move(change);
      return;
    }
    changing = std::move(change);
    finishChange();
  }

  void finishChange() {
    if (!changing) return;
    Change c = std::move(*changing);
    changing.reset();
    transitions.cancel(c.fade);
    c.to.view->alpha = 1;
    if (c.from) c.from->scene->hide(ScenePhase::did, *c.from->view);
    c.to.scene->show(ScenePhase::did, *c.to.view, c.to.params);
    if (c.from) {
      c.from->scene->destroy(*c.from->view);
      c.from->view->removeSelf();
    }
    notify("scene", c.to.name);
  }

  // --- overlay ---

  void showOverlay(const std::string& name, nlohmann::json params, double fadeMs, bool modal) {
    auto target = lookup(name);
    closeOverlayNow();
    OverlayVisit ov;
    ov.name = name;
    ov.scene = target;
    ov.view = std::make_shared<Group>();
    ov.params = std::move(params);
    ov.modal = modal;
    ov.generation = ++generation;
    const std::uint64_t gen = ov.generation;
    overlayLayer.insert(ov.view);
    overlay = ov;
    if (modal) input.addModalLayer(&overlayLayer);
    target->create(*ov.view, ov.params);
    if (!isCurrentOverlay(gen)) return;  // its own handlers closed or replaced it
    target->show(ScenePhase::will, *ov.view, ov.params);
    if (!isCurrentOverlay(gen)) return;
    if (fadeMs > 0) {
      ov.view->alpha = 0;
      TweenOptions options;
      options.timeMs = fadeMs;
      std::weak_ptr<Impl> self = weak_from_this();
      options.onComplete = [self, gen] {
        if (auto impl = self.lock(); impl && impl->isCurrentOverlay(gen)) impl->overlayShown();
      };
      overlay->fade = transitions.to(ov.view, TweenTo{.alpha = 1}, std::move(options));
      return;
    }
    overlayShown();
  }

  bool isCurrentOverlay(std::uint64_t gen) const { return overlay && overlay->generation == gen; }

  void overlayShown() {
    overlay->shown = true;
    overlay->view->alpha = 1;
    OverlayVisit ov = *overlay;  // the handler may close it
    ov.scene->show(ScenePhase::did, *ov.view, ov.params);
    if (isCurrentOverlay(ov.generation)) notify("overlay", ov.name);
  }

  void hideOverlay(double fadeMs) {
    if (!overlay) return;
    if (closing) finishClosing();
    if (!overlay) return;
    if (!overlay->shown) {
      // Still fading in: complete its show so every will has its did.
      transitions.cancel(overlay->fade);
      overlayShown();
      if (!overlay) return;
    }
    OverlayVisit ov = std::move(*overlay);
    overlay.reset();
    input.removeModalLayer(&overlayLayer);
    ov.generation = ++generation;
    closing = ov;
    ov.scene->hide(ScenePhase::will, *ov.view);
    if (!closing || closing->generation != ov.generation) return;
    if (fadeMs > 0) {
      TweenOptions options;
      options.timeMs = fadeMs;
      std::weak_ptr<Impl> self = weak_from_this();
      const std::uint64_t gen = ov.generation;
      options.onComplete = [self, gen] {
        if (auto impl = self.lock(); impl && impl->closing && impl->closing->generation == gen)
          impl->finishClosing();
      };
      closing->fade = transitions.to(ov.view, TweenTo{.alpha = 0}, std::move(options));
      return;
    }
    finishClosing();
  }

  void finishClosing() {
    if (!closing) return;
    OverlayVisit ov = std::move(*closing);
    closing.reset();
    transitions.cancel(ov.fade);
    ov.scene->hide(ScenePhase::did, *ov.view);
    ov.scene->destroy(*ov.view);
    ov.view->removeSelf();
    notify("overlay", "");
  }

  void closeOverlayNow() {
    if (closing) finishClosing();
    if (overlay) hideOverlay(0);
    if (closing) finishClosing();
  }
};

SceneManager::SceneManager(Group& sceneLayer, Group& overlayLayer, Timers& timers, Transitions& transitions,
                           InputDispatcher& input)
    : impl_(std::make_shared<Impl>(*this, sceneLayer, overlayLayer, timers, transitions, input)) {}

void SceneManager::registerScene(const std::string& name, std::shared_ptr<Scene> scene) {
  impl_->scenes[name] = std::move(scene);
}

bool SceneManager::has(const std::string& name) const { return impl_->scenes.count(name) > 0; }

bool SceneManager::changing() const { return impl_->changing.has_value(); }

void SceneManager::gotoScene(const std::string& name, nlohmann::json params, SceneChange change) {
  impl_->lookup(name);  // fails here, at the call, not later from the queue
  impl_->queue.push_back({name, std::move(params), change});
  impl_->runQueue();
}

void SceneManager::showAgain() {
  Impl& m = *impl_;
  if (!m.current || !m.queue.empty() || !m.current->scene->canShowAgain()) return;
  m.queue.push_back({m.current->name, m.current->scene->paramsToShowAgain(m.current->params), {}, true});
  m.runQueue();
}

void SceneManager::showOverlay(const std::string& name, nlohmann::json params, double fadeMs, bool isModal) {
  impl_->showOverlay(name, std::move(params), fadeMs, isModal);
}

void SceneManager::hideOverlay(double fadeMs) { impl_->hideOverlay(fadeMs); }

std::string SceneManager::currentSceneName() const { return impl_->current ? impl_->current->name : ""; }

std::optional<std::string> SceneManager::overlayName() const {
  if (!impl_->overlay) return std::nullopt;
  return impl_->overlay->name;
}

Group* SceneManager::currentView() const { return impl_->current ? impl_->current->view.get() : nullptr; }

Scene* SceneManager::scene(const std::string& name) const {
  auto it = impl_->scenes.find(name);
  return it == impl_->scenes.end() ? nullptr : it->second.get();
}

}  // namespace tr::platform
