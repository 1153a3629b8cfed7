// Test support for the presentation kit: fixture image sheets and fonts written into a temp folder
// (JSON descriptions and solid-colour PNGs with the game's frame names and sizes), and a world
// with a headless Runtime on a virtual clock and what the widgets are made with: the constants, the
// text renderer and the image-sheet registry as start-up makes them, and the shared state.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/runtime.hpp"
#include "shell/constants.hpp"
#include "shell/dbug.hpp"
#include "shell/globals.hpp"
#include "test_support.hpp"
#include "ui/button.hpp"
#include "ui/flag_entry.hpp"
#include "ui/scroller.hpp"
#include "ui/solution_button.hpp"

namespace tr::ui {
class GraphicSheets;
class TextRenderer;
}  // namespace tr::ui

namespace tr::ui::testing {

using platform::sdl::testing::TempDir;

struct FrameSpec {
  std::string name;
  int width = 0, height = 0;
  std::optional<std::pair<int, int>> source;  // untrimmed size, for trimmed frames
};

// Frames are numbered in byte order of their names and shelf-packed; frame i is painted
// frameColour(i) (0xRRGGBBAA). With `variants`, "@2_0x" to "@4_0x" images are written too.
void writeSheet(const std::string& dir, const std::string& file, std::vector<FrameSpec> frames,
                bool variants);
std::uint32_t frameColour(int frameNumber);

// The six image sheets (flags: "us", "gb", "fr" only) under dir/image_sheets, and the three fonts
// with the glyph sizes of the game under dir/fonts.
void writeGameAssets(const std::string& dir);
// The `button` sound at dir/nav_sounds/button.wav.
std::string writeButtonSound(const std::string& dir);
// The game assets and the button sound, written once into the build tree and shared by every
// test process (a finished folder is moved into place whole, so parallel runs never see half).
const std::string& sharedFixtureAssets();

struct WorldOptions {
  double contentWidth = 320, contentHeight = 480;
  int pixelWidth = 320, pixelHeight = 480;
  double startEpochSeconds = 1711022400;  // 2024-03-21 12:00:00 UTC
  bool todaysPuzzleHeld = true;           // else a new day's puzzle is due
};

class UiWorld {
 public:
  UiWorld(const std::string& assetsDir, WorldOptions options = {});
  ~UiWorld();
  platform::Runtime& rt() { return *rt_; }
  const shell::Constants& constants() const { return constants_; }
  shell::Dbug& dbug() { return dbug_; }
  shell::Globals& globals() { return globals_; }
  TextRenderer& renderer() { return *globals_.textRenderer; }
  GraphicSheets& sheets() { return *globals_.gsi; }
  // The game's button parts: these sheets, the runtime's timers and stage, DARK_RED, the button sound.
  ButtonParts buttonParts();
  // A new day's puzzle is due (no puzzle of today held): what the screens' buttons ask.
  bool newDayDue() const;
  int soundsPlayed() const { return soundsPlayed_; }
  void tap(double x, double y);  // a finger down and up at content (x, y)

  // The widgets as the screens make them: with this world's sheets, renderer, constants, content
  // size and generator (rows as wide as the content less an edge gap on either side).
  std::shared_ptr<platform::Group> background(double width, double height);
  std::shared_ptr<platform::Group> popupBackground(double width, double height);
  bool scroller(double y, ScrollerHolder& holder, int key, const std::optional<std::string>& difficulty);
  FlagEntry flagEntry(const std::string& code, const std::string& name, const std::string& count, double x,
                      double y, TextList* texts, const std::string& style = SmallYellowBody,
                      std::optional<double> space = std::nullopt);
  FlagEntry flagEntry(const std::string& code, const std::string& name, double count, double x, double y,
                      TextList* texts, const std::string& style = SmallYellowBody,
                      std::optional<double> space = std::nullopt);
  SolutionRow solutionButton(const SolutionRecord& solution, double y, DefinitionOpener open);

 private:
  TempDir documents_;  // what the world writes goes here, never next to the assets
  std::unique_ptr<platform::Runtime> rt_;
  shell::Constants constants_;
  shell::Dbug dbug_;
  shell::Globals globals_;
  int soundsPlayed_ = 0;
};

// Base of the tests that run against the shared fixture assets.
class UiTest : public ::testing::Test {
 protected:
  static std::string assets() { return sharedFixtureAssets(); }
};

}  // namespace tr::ui::testing
