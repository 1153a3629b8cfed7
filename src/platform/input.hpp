// Touches and taps: delivered front to back to the objects under the finger; a listener that
// returns true stops the event. An object with the focus gets every later phase of that touch.
#pragma once

#include <map>
#include <memory>

#include "platform/display.hpp"

namespace tr::platform {

enum class TouchPhase { began, moved, ended, cancelled };

struct TouchEvent {
  TouchPhase phase;
  double x, y;             // content units
  double xStart, yStart;   // where this touch began
  int id = 0;              // one id per finger (the mouse is 0)
  double timeMs = 0;       // process ms
  DisplayObject* target = nullptr;
};

struct TapEvent {
  double x, y;
  int numTaps = 1;
  DisplayObject* target = nullptr;
};

// Raw touch as a backend or the driver reports it.
struct RawTouch {
  TouchPhase phase;
  double x, y;  // content units
  int id = 0;
};

class InputDispatcher {
 public:
  // Objects under a point are found in `root`; when `modalLayer` is set and shown, nothing below
  // it gets an event (touches that miss its children are swallowed).
  explicit InputDispatcher(Group& root) : root_(root) {}

  void setModalLayer(Group* layer) { modal_ = layer; }
  void setFocus(DisplayObject* object, int touchId = 0);  // nullptr releases
  DisplayObject* focus(int touchId = 0) const;

  void dispatch(const RawTouch& touch, double nowMs);

  static constexpr double kTapSlop = 10;  // content units a finger may move and still tap

  // Front-to-back list of objects under p that can take events, through clips and visibility.
  std::vector<DisplayObject*> hitTest(Point p) const;

 private:
  struct Tracked {
    double xStart, yStart;
    double maxMove = 0;
  };
  Group& root_;
  Group* modal_ = nullptr;
  std::map<int, std::weak_ptr<DisplayObject>> focus_;
  std::map<int, Tracked> tracked_;
};

}  // namespace tr::platform
