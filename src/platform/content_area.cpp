#include "platform/content_area.hpp"

#include <algorithm>

namespace tr::platform {

ContentArea letterbox(double contentWidth, double contentHeight, int pixelWidth, int pixelHeight) {
  ContentArea a;
  a.width = contentWidth;
  a.height = contentHeight;
  a.pixelWidth = pixelWidth;
  a.pixelHeight = pixelHeight;
  if (!(contentWidth > 0) || !(contentHeight > 0) || pixelWidth <= 0 || pixelHeight <= 0) {
    a.scale = 1;  // nothing sensible to fit: draw 1:1 from the corner
    a.offsetX = a.offsetY = 0;
    return a;
  }
  a.scale = std::min(pixelWidth / contentWidth, pixelHeight / contentHeight);
  a.offsetX = (pixelWidth - contentWidth * a.scale) / 2;
  a.offsetY = (pixelHeight - contentHeight * a.scale) / 2;
  return a;
}

}  // namespace tr::platform
