// Test support for the presentation kit: fixture image sheets and fonts written into a temp folder
// (JSON descriptions and solid-colour PNGs with the game's frame names and sizes), and a world
// with a headless Runtime on a virtual clock, the shared constants, the text renderer and the
// image-sheet registry, as start-up makes them.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/runtime.hpp"
#include "shell/constants.hpp"
#include "test_support.hpp"

namespace tr::ui {
class TextRenderer;
}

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
  bool todaysPuzzleHeld = true;           // else needToDownload() is true
};

class UiWorld {
 public:
  UiWorld(const std::string& assetsDir, WorldOptions options = {});
  ~UiWorld();
  platform::Runtime& rt() { return *rt_; }
  int soundsPlayed() const { return soundsPlayed_; }
  void tap(double x, double y);  // a finger down and up at content (x, y)

 private:
  TempDir documents_;  // what the world writes goes here, never next to the assets
  std::unique_ptr<platform::Runtime> rt_;
  int soundsPlayed_ = 0;
};

// Base of the tests that run against the shared fixture assets.
class UiTest : public ::testing::Test {
 protected:
  static std::string assets() { return sharedFixtureAssets(); }
  static TextRenderer& renderer();
  static const shell::Constants& constants();
};

}  // namespace tr::ui::testing
