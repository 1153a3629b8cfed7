/*
 * Builds a whole game for the screen tests and gives them ways to read and touch what is on
 * screen. Texts and named objects are found by walking the display tree: the text search sees only
 * what is shown, while the name search also reaches hidden objects. The constructor registers the
 * scenes, launches the game and runs it up to time zero, after which tests drive it by taps and
 * clock steps.
 */
#include "screen_world.hpp"

#include "ui/text_renderer.hpp"

namespace tr::testing {

namespace {

// Skips hidden branches and does not go inside a text object. Children are visited in order, and
// the tests' exact text lists rely on that.
void walk(const platform::DisplayObject& obj, const std::function<void(const platform::DisplayObject&)>& fn) {
  if (!obj.isShownInTree()) return;
  fn(obj);
  if (obj.textContent()) return;
  if (auto* g = dynamic_cast<const platform::Group*>(&obj))
    for (const auto& child : g->children()) walk(*child, fn);
}

void walkAll(const platform::DisplayObject& obj,
             const std::function<void(const platform::DisplayObject&)>& fn) {
  fn(obj);
  if (auto* g = dynamic_cast<const platform::Group*>(&obj))
    for (const auto& child : g->children()) walkAll(*child, fn);
}

// The push step has its own tests; here its popups would only cover the screen under test.
scenes::ScreenServices quietServices() {
  scenes::ScreenServices services;
  services.pushStep = [](bool) {};
  return services;
}

}  // namespace

std::vector<ShownText> shownTexts(const platform::DisplayObject& root) {
  std::vector<ShownText> out;
  walk(root, [&](const platform::DisplayObject& obj) {
    auto* text = dynamic_cast<const ui::BitmapText*>(&obj);
    if (!text) return;
    out.push_back({text->text(), text->styleName(), text->contentBounds()});
  });
  return out;
}

std::vector<std::string> textStrings(const platform::DisplayObject& root) {
  std::vector<std::string> out;
  for (const auto& t : shownTexts(root)) out.push_back(t.text);
  return out;
}

// The pointer leads into the given vector, so it must not outlive it. With duplicates the first
// one wins.
const ShownText* findText(const std::vector<ShownText>& texts, const std::string& text) {
  for (const auto& t : texts)
    if (t.text == text) return &t;
  return nullptr;
}

std::vector<std::shared_ptr<platform::DisplayObject>> findNamed(const platform::DisplayObject& root,
                                                                const std::string& name) {
  std::vector<std::shared_ptr<platform::DisplayObject>> out;
  walkAll(root, [&](const platform::DisplayObject& obj) {
    // The root itself can match too. Matches are returned as shared, non-const pointers, so a test
    // can hold them across later steps.
    if (obj.name == name)
      out.push_back(std::const_pointer_cast<platform::DisplayObject>(obj.shared_from_this()));
  });
  return out;
}

ScreenWorld::ScreenWorld(ScreenWorldOptions options) {
  WorldOptions wo;
  wo.area = options.area;
  wo.platformName = options.platformName;
  // Copies the factory into the callback, so it does not depend on the options parameter living
  // on.
  wo.registerScenes = [services = options.services](const scenes::SceneContext& ctx) {
    scenes::registerScreens(ctx, services ? services(ctx.runtime) : quietServices());
  };
  world_ = std::make_unique<GameWorld>(wo);
  // Set before launch, so the game starts with today's puzzle already held.
  if (options.holdPuzzle) globals().puzzle = heldPuzzle(kTodayId);
  world_->launch();
  rt().audio().onPlay = [sounds = sounds_, &globals = globals()](const platform::Sound& sound, double) {
    if (!globals.Sounds) return;
    if (auto id = globals.Sounds->idOf(sound)) sounds->push_back(shell::soundKey(*id));
  };
  world_->runUntil(0);
}

void ScreenWorld::tap(double x, double y) {
  // Both phases arrive at the same point with no clock step between them.
  rt().touch({platform::TouchPhase::began, x, y});
  rt().touch({platform::TouchPhase::ended, x, y});
}

// Does not scroll, so the object must already be within reach on screen.
void ScreenWorld::tapCentre(const platform::DisplayObject& object) {
  const platform::Bounds b = object.contentBounds();
  tap((b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2);
}

std::size_t ScreenWorld::liveTexts() { return globals().textRenderer->liveTextCount(); }

}  // namespace tr::testing
