#include "platform/scroll_view.hpp"

#include <algorithm>

#include "platform/input.hpp"

namespace tr::platform {

ScrollView::ScrollView(double width, double height)
    : content_(std::make_shared<Group>()), width_(width), height_(height) {
  anchorX = anchorY = 0;
  clip = Bounds{0, 0, width, height};
  insert(content_);
  onTouch = [this](const TouchEvent& e) { return handleTouch(e); };
}

void ScrollView::setScrollHeight(double h) {
  scrollHeight_ = std::max(0.0, h);
  scrollTo(scrollY());
}

double ScrollView::maxScrollY() const {
  double h = scrollHeight_;
  if (h <= 0) {
    const Bounds b = content_->localBounds();
    h = b.empty() ? 0 : b.yMax;
  }
  return std::max(0.0, h - height_);
}

double ScrollView::scrollY() const { return -content_->y; }

void ScrollView::scrollTo(double y) { content_->y = -std::clamp(y, 0.0, maxScrollY()); }

bool wheelScroll(const InputDispatcher& input, Point p, double dy) {
  const auto hits = input.hitTest(p);
  if (hits.empty()) return false;
  for (DisplayObject* o = hits.front(); o; o = o->parent()) {
    if (o->kind() != DisplayKind::scrollView) continue;
    auto* view = static_cast<ScrollView*>(o);
    if (view->locked()) return false;
    view->scrollTo(view->scrollY() + dy);
    return true;
  }
  return false;
}

bool ScrollView::handleTouch(const TouchEvent& e) {
  if (locked_) {
    dragging_ = false;
    return false;
  }
  switch (e.phase) {
    case TouchPhase::began:
      dragging_ = true;
      touchId_ = e.id;
      dragStartY_ = e.y;
      contentStartY_ = scrollY();
      if (e.input) e.input->setFocus(this, e.id);
      return true;
    case TouchPhase::moved:
      if (!dragging_ || e.id != touchId_) return false;
      scrollTo(contentStartY_ - (e.y - dragStartY_));
      return true;
    case TouchPhase::ended:
    case TouchPhase::cancelled:
      if (!dragging_ || e.id != touchId_) return false;
      dragging_ = false;
      return true;
  }
  return false;
}

}  // namespace tr::platform
