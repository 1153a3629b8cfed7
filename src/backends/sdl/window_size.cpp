/*
 * Works out window sizes and keeps the player's last one in a one-line text file. The sizing
 * functions are pure arithmetic, and treat a missing or unusable display size as no limit. Reading
 * and writing share one range check, so a size that would be refused on reading is not stored.
 */
#include "backends/sdl/window_size.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>

namespace tr::platform::sdl {
namespace {

constexpr int kSmallest = 100, kLargest = 16384;  // pixels: anything outside is not a real window

bool sensible(WindowSize s) {
  return s.width >= kSmallest && s.height >= kSmallest && s.width <= kLargest && s.height <= kLargest;
}

}  // namespace

WindowSize fitWindow(WindowSize phone, std::optional<WindowSize> usable) {
  if (phone.width <= 0 || phone.height <= 0) return phone;
  if (!usable || usable->width <= 0 || usable->height - kTitleBarAllowance <= 0) return phone;
  // The tighter side sets one scale for both, which keeps the aspect. A 1000x2000 phone in a
  // usable 1920x1032 gets min(1, 1.92, 0.5), so 500x1000.
  const double scale = std::min({1.0, static_cast<double>(usable->width) / phone.width,
                                 static_cast<double>(usable->height - kTitleBarAllowance) / phone.height});
  return {std::max(1, static_cast<int>(std::floor(phone.width * scale))),
          std::max(1, static_cast<int>(std::floor(phone.height * scale)))};
}

double dpiScale(std::optional<double> dpi) {
  // Written as a negated comparison so that NaN also gives 1.
  if (!dpi || !(*dpi > 0)) return 1;
  // Rounds to quarters: 120 dpi gives 1.25.
  return std::clamp(std::round(*dpi / 96.0 * 4) / 4, 1.0, 4.0);
}

WindowSize scaled(WindowSize size, double scale) {
  return {static_cast<int>(std::lround(size.width * scale)),
          static_cast<int>(std::lround(size.height * scale))};
}

WindowSize minimumWindow(WindowSize content, double scale, std::optional<WindowSize> usable) {
  WindowSize m = scaled(content, scale);
  if (usable && usable->width > 0 && usable->height - kTitleBarAllowance > 0) {
    // Each side is capped separately, so the minimum may lose the content's aspect on a small
    // display.
    m.width = std::min(m.width, usable->width);
    m.height = std::min(m.height, usable->height - kTitleBarAllowance);
  }
  return {std::max(m.width, 1), std::max(m.height, 1)};
}

bool isNormalSize(WindowSize window, bool maximisedOrFullscreen, std::optional<WindowSize> display) {
  if (maximisedOrFullscreen) return false;
  // Either side being smaller than the display is enough: a full-width but shorter window still
  // counts as normal.
  return !display || window.width < display->width || window.height < display->height;
}

std::optional<WindowSize> readWindowSize(const std::string& path, WindowSize phone) {
  if (path.empty()) return std::nullopt;
  std::ifstream in(path);
  std::string tag;
  WindowSize forPhone, window;
  if (!(in >> tag >> forPhone.width >> forPhone.height >> window.width >> window.height) || tag != "window") {
    return std::nullopt;
  }
  // The stored phone size must match exactly, so a size kept for another phone is ignored.
  if (!(forPhone == phone) || !sensible(window)) return std::nullopt;
  return window;
}

bool writeWindowSize(const std::string& path, WindowSize phone, WindowSize window) {
  if (path.empty() || !sensible(window)) return false;
  const std::string temp = path + ".tmp";
  {
    // This block closes the stream before the rename, so the old file stays in place while the new
    // one is written.
    std::ofstream out(temp, std::ios::trunc);
    out << "window " << phone.width << ' ' << phone.height << ' ' << window.width << ' ' << window.height
        << '\n';
    if (!out) return false;
  }
  return std::rename(temp.c_str(), path.c_str()) == 0;
}

}  // namespace tr::platform::sdl
