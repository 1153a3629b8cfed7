#include "scenes/screens/scene_context.hpp"

#include "shell/day.hpp"
#include "ui/backgrounds.hpp"
#include "ui/make_text.hpp"

namespace tr::scenes {

bool SceneContext::newDayDue() const { return shell::needToDownload(globals.puzzle, runtime.clock()); }

std::shared_ptr<platform::Group> SceneContext::background() const {
  return ui::makeBackground(sheets(), width(), height(), constants.BACKGROUND_TILE_SIZE,
                            constants.palette.BACKGROUND_LETTER_FILL, rng());
}

std::shared_ptr<ui::BitmapText> SceneContext::title(platform::Scope& scope, const std::string& style,
                                                    const std::string& text) const {
  return own(scope, ui::makeTitle(texts(), constants, width(), style, text));
}

std::shared_ptr<ui::Button> SceneContext::button(platform::Group* group, const std::string& image, double x,
                                                 double y, double width, double height,
                                                 std::function<void()> action,
                                                 ui::ButtonOptions options) const {
  if (!options.ignoreTaps) {
    options.ignoreTaps = [&globals = globals, &runtime = runtime] {
      return shell::needToDownload(globals.puzzle, runtime.clock());
    };
  }
  return ui::makeButton(buttonParts(), group, image, x, y, width, height, std::move(action),
                        std::move(options));
}

ui::ButtonParts SceneContext::buttonParts() const {
  auto tap = [&globals = globals]() -> std::shared_ptr<platform::Sound> {
    return globals.Sounds ? globals.Sounds->get(shell::SoundId::button) : nullptr;
  };
  return ui::ButtonParts{
      sheets(), runtime.timers(), runtime.stage(), constants.palette.DARK_RED, runtime.audio(), tap};
}

std::shared_ptr<ui::BitmapText> SceneContext::own(platform::Scope& scope,
                                                  std::shared_ptr<ui::BitmapText> text) const {
  return ui::ownText(scope, globals.textRenderer, std::move(text));
}

}  // namespace tr::scenes
