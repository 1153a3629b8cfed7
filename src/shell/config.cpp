#include "shell/config.hpp"

#include <cstdint>

namespace tr::shell::config {

ContentSize contentArea(int pixelWidth, int pixelHeight) {
  ContentSize size;
  if (pixelWidth <= 0 || pixelHeight <= 0) return size;
  // r = h / w compared with 1.5 and the roundings done in whole numbers, so 1080 x 1920 gives
  // exactly 270 rather than a float's 270.00000000000003 rounded up.
  const std::int64_t w = pixelWidth, h = pixelHeight;
  if (2 * h > 3 * w) {
    size.width = static_cast<int>((480 * w + h - 1) / h);
  } else if (2 * h < 3 * w) {
    size.height = static_cast<int>((320 * h + w - 1) / w);
  }
  return size;
}

}  // namespace tr::shell::config
