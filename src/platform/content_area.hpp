// How the content area (fixed logical units) sits on the screen: one uniform scale, centred,
// with bars on the spare sides (letterbox).
#pragma once

#include <functional>

#include "platform/geometry.hpp"

namespace tr::platform {

struct ContentArea {
  double width = 320, height = 480;         // content units
  int pixelWidth = 640, pixelHeight = 960;  // the screen or window, in pixels
  double scale = 2;                         // pixels per content unit
  double offsetX = 0, offsetY = 0;          // pixels from the screen's corner to the content's corner

  // What the screen shows, in content units: the content area plus the letterbox bars.
  double actualWidth() const { return pixelWidth / scale; }
  double actualHeight() const { return pixelHeight / scale; }
  double screenOriginX() const { return -offsetX / scale; }  // content x of the screen's left edge
  double screenOriginY() const { return -offsetY / scale; }

  Point toContent(double px, double py) const { return {(px - offsetX) / scale, (py - offsetY) / scale}; }
};

ContentArea letterbox(double contentWidth, double contentHeight, int pixelWidth, int pixelHeight);

struct ContentSize {
  double width = 320, height = 480;  // content units
  // The part of the screen the game is laid out in, centred (0: all of it): a window wider than
  // the game's layouts go shows it in a column of its middle, the rest left to the bars.
  int pixelWidth = 0, pixelHeight = 0;
};
// The content area the game lays itself out in on a screen of so many pixels (the game's rule).
using ContentRule = std::function<ContentSize(int pixelWidth, int pixelHeight)>;

// Whether a screen showing `a` would be laid out differently from one showing `b`: another
// content size or another visible size around it (the letterbox bars are drawn on too).
bool laysOutDifferently(const ContentArea& a, const ContentArea& b);

}  // namespace tr::platform
