// Helpers for the SDL backend tests: a private temp folder, small generated PNG, WAV and MP3 files,
// and PNG screenshots read back as pixels.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace tr::platform::sdl::testing {

struct Rgb {
  int r = 0, g = 0, b = 0;
  bool operator==(const Rgb&) const = default;
};

// Pixels of a PNG file; empty (width 0) when it cannot be read.
struct Pixels {
  int width = 0, height = 0;
  std::vector<Rgb> rgb;
  Rgb at(int x, int y) const { return rgb[static_cast<std::size_t>(y) * width + x]; }
};
Pixels readPng(const std::string& path);

// A folder removed with everything in it when the object goes.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  std::string file(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

// Writes a w x h RGBA PNG whose pixels come from `colour(x, y)` as 0xRRGGBBAA.
void writePng(const std::string& path, int w, int h, const std::function<std::uint32_t(int, int)>& colour);
// A 16-bit mono PCM WAV of a quiet tone.
void writeWav(const std::string& path, double durationMs, int sampleRate = 22050);
// An MPEG-1 Layer III file of `frames` silent frames (1152 samples each at 44.1 kHz).
void writeSilentMp3(const std::string& path, int frames);

// Whether a colour is within `tolerance` of another on every channel.
bool near(Rgb a, Rgb b, int tolerance = 2);

}  // namespace tr::platform::sdl::testing
