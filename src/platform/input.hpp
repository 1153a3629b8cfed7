// Touches and taps: delivered front to back to the objects under the finger; a listener that
// returns true stops the event. An object with the focus gets every later phase of that touch.
#pragma once

#include <map>
#include <memory>
#include <vector>

#include "platform/display.hpp"

namespace tr::platform {

enum class TouchPhase { began, moved, ended, cancelled };

class InputDispatcher;

struct TouchEvent {
  TouchPhase phase;
  double x, y;            // content units
  double xStart, yStart;  // where this touch began
  int id = 0;             // one id per finger (the mouse is 0)
  double timeMs = 0;      // process ms
  DisplayObject* target = nullptr;
  InputDispatcher* input = nullptr;  // the dispatcher delivering it: a listener takes the focus here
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
  // Objects under a point are found in `root`.
  explicit InputDispatcher(Group& root) : root_(root) {}

  // Modal layers (an overlay, a permission prompt, an advert card): while any added layer is
  // shown, the one drawn frontmost takes every touch and nothing outside it gets one (touches that
  // miss its children are swallowed). Each opener adds its layer and removes it when it closes,
  // in any order; a layer that is destroyed drops out by itself. Layers must be shared-owned.
  void addModalLayer(Group* layer);
  void removeModalLayer(Group* layer);
  Group* modalLayer() const;  // the layer in charge now, or nullptr
  // The focused object gets every later phase of that touch, wherever the finger goes, and only
  // it. Released by nullptr, and when the touch ends or is cancelled. Objects must be shared-owned
  // (every display object is); the focus does not keep its object alive.
  void setFocus(DisplayObject* object, int touchId = 0);
  DisplayObject* focus(int touchId = 0) const;

  // Began: to the objects under the finger, front to back, until one returns true. Later phases:
  // to the focused object, else to the objects under the finger. After an ended touch that moved
  // less than kTapSlop from where it began, a tap goes to the objects under the finger, front to
  // back, until one returns true; the tap does not depend on what the touch listeners returned.
  void dispatch(const RawTouch& touch, double nowMs);

  static constexpr double kTapSlop = 10;  // content units a finger may move and still tap

  // Front-to-back list of objects under p that can take events, through clips and visibility.
  std::vector<DisplayObject*> hitTest(Point p) const;

 private:
  struct Tracked {
    double xStart, yStart;
    double maxMove = 0;
  };
  struct Hit {
    DisplayObject* raw;
    std::weak_ptr<DisplayObject> weak;  // empty only for an object not shared-owned (the root)
  };
  std::vector<Hit> hits(Point p) const;
  Group& root_;
  struct Modal {
    Group* raw;
    std::weak_ptr<DisplayObject> weak;
  };
  std::vector<Modal> modals_;
  std::map<int, std::weak_ptr<DisplayObject>> focus_;
  std::map<int, Tracked> tracked_;
};

}  // namespace tr::platform
