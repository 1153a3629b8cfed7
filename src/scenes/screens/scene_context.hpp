// What a scene or a component uses, handed to it when it is made rather than reached for: the
// runtime, the constants, the shared state, the presentation kit and the debug channels.
#pragma once

#include <random>

#include "platform/runtime.hpp"
#include "shell/constants.hpp"
#include "shell/dbug.hpp"
#include "shell/fatal.hpp"
#include "shell/globals.hpp"
#include "ui/graphic_sheets.hpp"
#include "ui/text_renderer.hpp"

namespace tr::scenes {

struct SceneContext {
  platform::Runtime& runtime;
  const shell::Constants& constants;
  const shell::Settings& settings;
  shell::Globals& globals;
  shell::Dbug& dbug;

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
};

// The context of the process's shared modules (stdReq) on this runtime.
SceneContext sceneContext(platform::Runtime& runtime);

}  // namespace tr::scenes
