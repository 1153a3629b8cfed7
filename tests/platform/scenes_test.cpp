#include "platform/scenes.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/input.hpp"

namespace tr::platform {
namespace {

using Log = std::vector<std::string>;

// Writes "name.event" (and ":will" / ":did") for every scene event; `then` runs after one of them.
class RecordingScene : public Scene {
 public:
  RecordingScene(std::string name, Log& log) : name_(std::move(name)), log_(log) {}
  void create(Group& view, const nlohmann::json& params) override {
    view.add<RectShape>(10, 10);
    lastParams = params;
    views.push_back(view.weak_from_this());
    record("create");
  }
  void show(ScenePhase phase, Group&, const nlohmann::json&) override {
    record(std::string("show") + tag(phase));
  }
  void hide(ScenePhase phase, Group&) override { record(std::string("hide") + tag(phase)); }
  void destroy(Group&) override { record("destroy"); }

  std::function<void(const std::string&)> then;
  nlohmann::json lastParams;
  std::vector<std::weak_ptr<DisplayObject>> views;

 private:
  static const char* tag(ScenePhase p) { return p == ScenePhase::will ? ":will" : ":did"; }
  void record(const std::string& event) {
    log_.push_back(name_ + "." + event);
    if (then) then(event);
  }
  std::string name_;
  Log& log_;
};

struct SceneFixture : ::testing::Test {
  Clock clock = Clock::makeVirtual(0);
  Timers timers{clock};
  Transitions transitions{clock};
  std::shared_ptr<Group> stage = std::make_shared<Group>();
  std::shared_ptr<Group> sceneLayer = stage->add<Group>();
  std::shared_ptr<Group> overlayLayer = stage->add<Group>();
  InputDispatcher input{*stage};
  SceneManager scenes{*sceneLayer, *overlayLayer, timers, transitions, input};
  Log log, changes;
  std::map<std::string, std::shared_ptr<RecordingScene>> made;

  void SetUp() override {
    for (const char* name : {"A", "B", "C", "popup", "popup2"}) {
      made[name] = std::make_shared<RecordingScene>(name, log);
      scenes.registerScene(name, made[name]);
    }
    scenes.onChange = [this](const std::string& what, const std::string& name) {
      changes.push_back(what + "=" + name);
    };
  }
  void at(double ms) {
    clock.advanceToMs(ms);
    timers.runDue();
    transitions.step();
  }
  // A 100 x 100 button at (50, 50) in the current scene that counts its taps in sceneTaps.
  int sceneTaps = 0;
  void addSceneButton() {
    auto button = scenes.currentView()->add<RectShape>(100, 100);
    button->x = button->y = 50;
    button->onTap = [this](const TapEvent&) { return ++sceneTaps > 0; };
  }
  void tap(double x, double y) {
    input.dispatch({TouchPhase::began, x, y}, clock.processMs());
    input.dispatch({TouchPhase::ended, x, y}, clock.processMs());
  }
};

TEST_F(SceneFixture, LifecycleOrderWithoutAnEffect) {
  scenes.gotoScene("A", {{"ad", true}});
  EXPECT_EQ(log, (Log{"A.create", "A.show:will", "A.show:did"}));
  EXPECT_EQ(made["A"]->lastParams, (nlohmann::json{{"ad", true}}));
  auto firstView = made["A"]->views.back();
  log.clear();
  scenes.gotoScene("B");
  EXPECT_EQ(log, (Log{"B.create", "A.hide:will", "B.show:will", "A.hide:did", "B.show:did", "A.destroy"}));
  EXPECT_EQ(scenes.currentSceneName(), "B");
  EXPECT_EQ(sceneLayer->numChildren(), 1u);
  EXPECT_EQ(scenes.currentView(), sceneLayer->children()[0].get());
  EXPECT_TRUE(firstView.expired());  // A's view was discarded
  EXPECT_EQ(changes, (Log{"scene=A", "scene=B"}));
}

TEST_F(SceneFixture, CrossFadeRunsTheDidPhasesAfterTheEffect) {
  scenes.gotoScene("A");
  log.clear();
  scenes.gotoScene("B", nlohmann::json::object(), {.timeMs = 300});
  EXPECT_EQ(log, (Log{"B.create", "A.hide:will", "B.show:will"}));
  EXPECT_TRUE(scenes.changing());
  EXPECT_EQ(scenes.currentSceneName(), "B");
  at(150);
  ASSERT_EQ(sceneLayer->numChildren(), 2u);
  EXPECT_DOUBLE_EQ(sceneLayer->children()[0]->alpha, 0.5);  // A fading out
  EXPECT_DOUBLE_EQ(sceneLayer->children()[1]->alpha, 0.5);  // B fading in
  scenes.gotoScene("C");                                    // waits for the change under way
  EXPECT_EQ(log.size(), 3u);
  at(300);
  EXPECT_EQ(log, (Log{"B.create", "A.hide:will", "B.show:will", "A.hide:did", "B.show:did", "A.destroy",
                      "C.create", "B.hide:will", "C.show:will", "B.hide:did", "C.show:did", "B.destroy"}));
  EXPECT_FALSE(scenes.changing());
  EXPECT_EQ(sceneLayer->numChildren(), 1u);
  EXPECT_EQ(sceneLayer->children()[0]->alpha, 1);
}

TEST_F(SceneFixture, GoingToTheCurrentSceneRunsItsVisitAfresh) {
  scenes.gotoScene("A", {{"n", 1}});
  auto oldView = made["A"]->views.back();
  log.clear();
  scenes.gotoScene("A", {{"n", 2}});
  EXPECT_EQ(log, (Log{"A.hide:will", "A.hide:did", "A.destroy", "A.create", "A.show:will", "A.show:did"}));
  EXPECT_EQ(made["A"]->lastParams["n"], 2);
  EXPECT_TRUE(oldView.expired());
  EXPECT_EQ(sceneLayer->numChildren(), 1u);
}

TEST_F(SceneFixture, GoingToTheCurrentSceneWithAnEffectFadesTheNewVisitIn) {
  scenes.gotoScene("A");
  log.clear();
  scenes.gotoScene("A", nlohmann::json::object(), {.timeMs = 100});
  EXPECT_EQ(log, (Log{"A.hide:will", "A.hide:did", "A.destroy", "A.create", "A.show:will"}));
  ASSERT_EQ(sceneLayer->numChildren(), 1u);
  EXPECT_EQ(sceneLayer->children()[0]->alpha, 0);
  at(100);
  EXPECT_EQ(log.back(), "A.show:did");
  EXPECT_EQ(sceneLayer->children()[0]->alpha, 1);
}

TEST_F(SceneFixture, GotoFromInsideASceneEventRunsAfterTheChange) {
  made["A"]->then = [this](const std::string& event) {
    if (event == "show:will") scenes.gotoScene("B");
  };
  scenes.gotoScene("A");
  EXPECT_EQ(log, (Log{"A.create", "A.show:will", "A.show:did", "B.create", "A.hide:will", "B.show:will",
                      "A.hide:did", "B.show:did", "A.destroy"}));
  EXPECT_EQ(changes, (Log{"scene=A", "scene=B"}));
}

TEST_F(SceneFixture, GotoFromTheDidPhaseOfACrossFadeRunsAfterTheChange) {
  scenes.gotoScene("A");
  made["B"]->then = [this](const std::string& event) {
    if (event == "show:did") scenes.gotoScene("C");
  };
  log.clear();
  changes.clear();
  scenes.gotoScene("B", nlohmann::json::object(), {.timeMs = 100});
  at(100);
  EXPECT_EQ(log, (Log{"B.create", "A.hide:will", "B.show:will", "A.hide:did", "B.show:did", "A.destroy",
                      "C.create", "B.hide:will", "C.show:will", "B.hide:did", "C.show:did", "B.destroy"}));
  EXPECT_EQ(changes, (Log{"scene=B", "scene=C"}));
  EXPECT_EQ(scenes.currentSceneName(), "C");
  EXPECT_EQ(sceneLayer->numChildren(), 1u);
}

TEST_F(SceneFixture, UnknownSceneIsAProgrammingError) {
  EXPECT_THROW(scenes.gotoScene("nowhere"), std::invalid_argument);
  EXPECT_THROW(scenes.showOverlay("nowhere"), std::invalid_argument);
  EXPECT_EQ(scenes.currentSceneName(), "");
}

TEST_F(SceneFixture, ModalOverlayFadesInKeepsTouchesAndFadesOut) {
  scenes.gotoScene("A");
  addSceneButton();
  log.clear();

  scenes.showOverlay("popup", {{"popupType", "hint"}}, 100);
  EXPECT_EQ(log, (Log{"popup.create", "popup.show:will"}));
  EXPECT_EQ(scenes.overlayName(), "popup");
  ASSERT_EQ(overlayLayer->numChildren(), 1u);
  EXPECT_EQ(overlayLayer->children()[0]->alpha, 0);
  tap(50, 50);  // the overlay has nothing there, and still the scene gets nothing
  EXPECT_EQ(sceneTaps, 0);
  at(50);
  EXPECT_DOUBLE_EQ(overlayLayer->children()[0]->alpha, 0.5);
  at(100);
  EXPECT_EQ(log.back(), "popup.show:did");
  EXPECT_EQ(changes.back(), "overlay=popup");

  log.clear();
  scenes.hideOverlay(100);
  EXPECT_EQ(log, (Log{"popup.hide:will"}));
  EXPECT_FALSE(scenes.overlayName());
  tap(50, 50);  // no longer modal while it fades
  EXPECT_EQ(sceneTaps, 1);
  at(150);
  EXPECT_DOUBLE_EQ(overlayLayer->children()[0]->alpha, 0.5);
  at(200);
  EXPECT_EQ(log, (Log{"popup.hide:will", "popup.hide:did", "popup.destroy"}));
  EXPECT_EQ(overlayLayer->numChildren(), 0u);
  EXPECT_EQ(changes.back(), "overlay=");
  EXPECT_EQ(scenes.currentSceneName(), "A");
}

TEST_F(SceneFixture, NonModalOverlayLetsTouchesThrough) {
  scenes.gotoScene("A");
  addSceneButton();
  scenes.showOverlay("popup", nlohmann::json::object(), 0, false);
  tap(50, 50);
  EXPECT_EQ(sceneTaps, 1);
}

TEST_F(SceneFixture, NewOverlayReplacesOneStillFadingOut) {
  scenes.gotoScene("A");
  scenes.showOverlay("popup", nlohmann::json::object(), 100);
  log.clear();
  scenes.hideOverlay(100);  // before its fade-in ended
  scenes.showOverlay("popup2", nlohmann::json::object(), 0);
  EXPECT_EQ(log, (Log{"popup.show:did", "popup.hide:will", "popup.hide:did", "popup.destroy", "popup2.create",
                      "popup2.show:will", "popup2.show:did"}));
  EXPECT_EQ(overlayLayer->numChildren(), 1u);
  EXPECT_EQ(input.modalLayer(), overlayLayer.get());
  at(500);  // the old fades end quietly
  EXPECT_EQ(log.size(), 7u);
}

TEST_F(SceneFixture, OpeningASceneFirstHidesTheOverlay) {
  scenes.gotoScene("A");
  scenes.showOverlay("popup");
  log.clear();
  scenes.gotoScene("B");
  EXPECT_EQ(log, (Log{"popup.hide:will", "popup.hide:did", "popup.destroy", "B.create", "A.hide:will",
                      "B.show:will", "A.hide:did", "B.show:did", "A.destroy"}));
  EXPECT_FALSE(scenes.overlayName());
  EXPECT_EQ(input.modalLayer(), nullptr);
}

TEST_F(SceneFixture, ChangeWhoseEffectWasCancelledFinishesAtTheNextGoto) {
  scenes.gotoScene("A");
  scenes.gotoScene("B", nlohmann::json::object(), {.timeMs = 300});
  transitions.cancelAll();  // as a scene's own teardown might
  log.clear();
  scenes.gotoScene("C");
  EXPECT_EQ(log, (Log{"A.hide:did", "B.show:did", "A.destroy", "C.create", "B.hide:will", "C.show:will",
                      "B.hide:did", "C.show:did", "B.destroy"}));
}

}  // namespace
}  // namespace tr::platform
