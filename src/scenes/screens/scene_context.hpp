// What a scene or a component uses, handed to it when it is made rather than reached for: the
// runtime, the constants and the deployment settings, the shared state, the debug channels and
// the game server's API. The game object owns all of them and makes the one context it hands
// down; the context owns nothing.
#pragma once

#include <random>

#include "platform/runtime.hpp"
#include "platform/scope.hpp"
#include "server/protocol.hpp"
#include "shell/constants.hpp"
#include "shell/dbug.hpp"
#include "shell/fatal.hpp"
#include "shell/globals.hpp"
#include "ui/button.hpp"
#include "ui/graphic_sheets.hpp"
#include "ui/text_renderer.hpp"

namespace tr::scenes {

struct SceneContext {
  platform::Runtime& runtime;
  const shell::Constants& constants;
  const shell::Settings& settings;
  shell::Globals& globals;
  shell::Dbug& dbug;
  const server::ServerApi& api;

  ui::TextRenderer& texts() const {
    if (!globals.textRenderer) shell::stopProgram("No text renderer");
    return *globals.textRenderer;
  }
  ui::GraphicSheets& sheets() const {
    if (!globals.gsi) shell::stopProgram("No image sheets");
    return *globals.gsi;
  }
  std::mt19937& rng() const { return globals.rng; }
  double width() const { return runtime.area().width; }    // Wc
  double height() const { return runtime.area().height; }  // Hc

  // A new day's puzzle is due: the controls of every screen ignore taps then.
  bool newDayDue() const;
  // The letter-tile wall over the whole content area.
  std::shared_ptr<platform::Group> background() const;
  // The scene's title, deleted from the renderer when the scope ends.
  std::shared_ptr<ui::BitmapText> title(platform::Scope& scope, const std::string& style,
                                        const std::string& text) const;
  // A button of a screen: it ignores taps while a new day's puzzle is due.
  std::shared_ptr<ui::Button> button(platform::Group* group, const std::string& image, double x, double y,
                                     double width, double height, std::function<void()> action,
                                     ui::ButtonOptions options = {}) const;
  // Any text of the visit, the same way.
  std::shared_ptr<ui::BitmapText> own(platform::Scope& scope, std::shared_ptr<ui::BitmapText> text) const;
  // What a button of the game is made with: the image sheets, the runtime's timers and stage, the
  // press flash in DARK_RED and the `button` sound.
  ui::ButtonParts buttonParts() const;
};

}  // namespace tr::scenes
