// Engine settings read before the game runs: the content area computed from the screen, its
// letterbox scaling, the frame rate, the image variants and the application metadata.
#pragma once

#include <array>
#include <string_view>

namespace tr::shell::config {

struct ContentSize {
  int width = 320;  // content units
  int height = 480;
};

// The content area for a portrait screen of this many pixels: the screen's aspect ratio, fitting
// inside 320 x 480 (1080 x 1920 gives 270 x 480, 1536 x 2048 gives 320 x 427).
ContentSize contentArea(int pixelWidth, int pixelHeight);

inline constexpr int kFrameRate = 30;  // frames per second
inline constexpr std::string_view kScaling = "letterbox";

struct ImageSuffix {
  std::string_view suffix;
  double scale;
};
inline constexpr std::array<ImageSuffix, 3> kImageSuffixes{{{"@2_0x", 2}, {"@3_0x", 3}, {"@4_0x", 4}}};

inline constexpr std::array<std::string_view, 3> kIosNotificationTypes{"badge", "sound", "alert"};

inline constexpr std::string_view kAppName = "Tessarune";
inline constexpr std::string_view kAppVersion = "1.0";
inline constexpr std::string_view kAppMode = "release";

}  // namespace tr::shell::config
