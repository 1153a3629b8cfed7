// A vertical scroll view: a clipped frame whose content group moves with a drag. Horizontal
// scrolling is always off. Taps on its content still reach the content's listeners (a drag longer
// than the tap slop is no tap). A drag takes the touch focus until the finger lifts.
#pragma once

#include <memory>

#include "platform/display.hpp"

namespace tr::platform {

class InputDispatcher;

class ScrollView : public Group {
 public:
  // The frame's top-left is the view's (x, y); its box is width x height content units.
  ScrollView(double width, double height);
  DisplayKind kind() const override { return DisplayKind::scrollView; }
  Bounds localBounds() const override { return {0, 0, width_, height_}; }

  Group& content() { return *content_; }  // insert the scrolled objects here
  void setScrollHeight(double h);         // total height of the content; 0: the content's own
  double scrollHeight() const { return scrollHeight_; }
  double maxScrollY() const;                         // how far the content can move up
  void setLocked(bool locked) { locked_ = locked; }  // vertical scrolling off
  bool locked() const { return locked_; }
  double scrollY() const;   // 0 at the top, positive as content moves up
  void scrollTo(double y);  // clamped to the scroll range

  double frameHeight() const { return height_; }

 private:
  bool handleTouch(const TouchEvent& e);
  std::shared_ptr<Group> content_;
  double width_, height_;
  double scrollHeight_ = 0;
  bool locked_ = false;
  double dragStartY_ = 0, contentStartY_ = 0;
  bool dragging_ = false;
  int touchId_ = 0;
};

// The mouse wheel over `p`: scrolls the scroll view that holds the frontmost object there that
// takes events (nothing when a popup or card covers it); false when there is none.
bool wheelScroll(const InputDispatcher& input, Point p, double dy);

}  // namespace tr::platform
