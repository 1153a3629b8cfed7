// Engine settings read before the game runs: the content area computed from the screen and the
// application metadata. Where the platform acts on a setting it keeps it itself: the frame rate
// (platform::Runtime::kFrameRate), the letterbox scaling (platform::letterbox) and the image
// variants (platform::kImageVariants). The push settings are deployment settings (Settings).
#pragma once

#include <string_view>

namespace tr::shell::config {

struct ContentSize {
  int width = 320;  // content units
  int height = 480;
};

// The content area for a portrait screen of this many pixels: the screen's aspect ratio, fitting
// inside 320 x 480 (1080 x 1920 gives 270 x 480, 1536 x 2048 gives 320 x 427).
ContentSize contentArea(int pixelWidth, int pixelHeight);

inline constexpr std::string_view kAppName = "Tessarune";  // the window's title
inline constexpr std::string_view kAppVersion = "1.0";     // --version
inline constexpr std::string_view kAppMode = "release";

}  // namespace tr::shell::config
