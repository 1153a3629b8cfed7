#include "platform/content_area.hpp"

#include <algorithm>
#include <cmath>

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

bool laysOutDifferently(const ContentArea& a, const ContentArea& b) {
  // A hundredth of a unit: the same shape at another scale gives the same layout.
  auto differ = [](double x, double y) { return std::abs(x - y) > 0.01; };
  return differ(a.width, b.width) || differ(a.height, b.height) || differ(a.actualWidth(), b.actualWidth()) ||
         differ(a.actualHeight(), b.actualHeight());
}

}  // namespace tr::platform
