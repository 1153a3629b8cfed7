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

// Window pixels per phone pixel for a display of `dpi` dots per inch: 1 at the desktop's 96 dpi,
// 2 at 192 dpi, in quarter steps from 1 to 4; 1 when the display does not say.
double dpiScale(std::optional<double> dpi);
// `size` times `scale`, rounded.
WindowSize scaled(WindowSize size, double scale);
// The smallest window that keeps the smallest text readable: the content area at one window
// pixel per content unit (the artwork's base size), times the DPI scale, within `usable`.
WindowSize minimumWindow(WindowSize content, double scale, std::optional<WindowSize> usable);

// Whether a window of `window` is one to open at next time: not while it is maximised or
// fullscreen, nor when it covers the whole display, which is how a fullscreen the window manager
// chose (not the program) shows.
bool isNormalSize(WindowSize window, bool maximisedOrFullscreen, std::optional<WindowSize> display);

// The remembered window size for this phone size, from `path`; nullopt when there is none, it was
// kept for another phone size, or the file is not ours.
std::optional<WindowSize> readWindowSize(const std::string& path, WindowSize phone);
// Keeps `window` as the size to open at for `phone`; false when the file cannot be written.
bool writeWindowSize(const std::string& path, WindowSize phone, WindowSize window);

}  // namespace tr::platform::sdl
