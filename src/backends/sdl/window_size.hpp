// The desktop window: how big the first one opens, and the size the player last gave it.
// A phone screen is taller than most laptop screens: the window keeps the phone's shape and fits
// the display's usable area (no larger than the phone itself); the player may resize it, the
// content letterboxed as on a phone, and gets that size again next time.
#pragma once

#include <optional>
#include <string>

namespace tr::platform::sdl {

struct WindowSize {
  int width = 0, height = 0;
  bool operator==(const WindowSize&) const = default;
};

// Room kept above the window for its title bar, which the usable area does not count.
inline constexpr int kTitleBarAllowance = 32;

// The largest window with the phone's aspect that fits `usable` (title bar allowed for), and no
// larger than the phone; the phone's own size when nothing sensible is known of the display.
WindowSize fitWindow(WindowSize phone, std::optional<WindowSize> usable);

// The remembered window size for this phone size, from `path`; nullopt when there is none, it was
// kept for another phone size, or the file is not ours.
std::optional<WindowSize> readWindowSize(const std::string& path, WindowSize phone);
// Keeps `window` as the size to open at for `phone`; false when the file cannot be written.
bool writeWindowSize(const std::string& path, WindowSize phone, WindowSize window);

}  // namespace tr::platform::sdl
