// The hint cover's outline for one step: a walk round the button's rounded rectangle, 2 units
// outside it, from twelve o'clock anticlockwise, cut off at the step's clock position and closed
// through the button's centre. Step k covers k twelfths of the face.
#include <cmath>

#include "scenes/play/hint_cover.hpp"

namespace tr::scenes {

namespace {

constexpr double kLip = 2;               // the outline lies this far outside the button
constexpr double kThirtyDeg = 0.523599;  // radians

// How far a corner point lies inside the straight edge, `d` whole units in from where the
// corner's arc begins.
double cornerInset(double r, double d) {
  if (d <= 0) return 0;
  if (d > r) d = r;
  return r - std::sqrt(r * r - d * d);
}

struct Walk {
  double x, y, top, bottom, left, right, r, dx, dy;
  int step;
  std::vector<platform::Point> points;

  void add(double px, double py) { points.push_back({px, py}); }
  void closeAtCentre() { add(x, y); }
  double leftInset(double xp) const { return xp < left + r ? cornerInset(r, std::floor(left + r - xp)) : 0; }
  double rightInset(double xp) const {
    return xp > right - r ? cornerInset(r, std::floor(xp - (right - r))) : 0;
  }

  std::vector<platform::Point> run() {
    // 1. Top edge, from the centre leftwards to the left edge.
    double lastLeft = x;
    for (int i = 0; x - i >= left; ++i) {
      const double xp = x - i;
      add(xp, top + leftInset(xp));
      lastLeft = xp;
      if (step == 1 && xp < x - dx) return closed();
    }
    // 2. Down the left edge: ten, nine or eight o'clock.
    if (step >= 2 && step <= 4) {
      const double ys[] = {y - dy, y, y + dy};
      add(lastLeft, ys[step - 2]);
      return closed();
    }
    // 3. Bottom edge, from the left edge to the centre.
    int i = 0;
    for (; lastLeft + i <= x; ++i) {
      const double xp = lastLeft + i;
      add(xp, bottom - leftInset(xp));
      if (step == 5 && xp > x - dx) return closed();
    }
    // 4. Six o'clock.
    if (step == 6) return closed();
    // 5. Bottom edge on to the right edge.
    double lastRight = lastLeft + i;
    for (; lastLeft + i <= right; ++i) {
      const double xp = lastLeft + i;
      add(xp, bottom - rightInset(xp));
      lastRight = xp;
      if (step == 7 && xp > x + dx) return closed();
    }
    // 6. Up the right edge: four, three or two o'clock.
    if (step >= 8 && step <= 10) {
      const double ys[] = {y + dy, y, y - dy};
      add(lastRight, ys[step - 8]);
      return closed();
    }
    // 7. Top edge, from the right edge back towards the centre.
    for (int j = 0; lastRight - j > x; ++j) {
      const double xp = lastRight - j;
      add(xp, top + rightInset(xp));
      if (step == 11 && xp < x + dx) return closed();
    }
    // 8. The whole outline, without the centre.
    return std::move(points);
  }

  std::vector<platform::Point> closed() {
    closeAtCentre();
    return std::move(points);
  }
};

}  // namespace

std::vector<platform::Point> hintCoverPolygon(const ui::ButtonPosition& b, int step) {
  if (step < 1 || step > kHintSteps) return {};
  Walk walk{b.x,
            b.y,
            b.y - b.h / 2 - kLip,
            b.y + b.h / 2 + kLip,
            b.x - b.w / 2 - kLip,
            b.x + b.w / 2 + kLip,
            b.r,
            b.w / 2 * std::tan(kThirtyDeg),
            b.h / 2 * std::tan(kThirtyDeg),
            step,
            {}};
  return walk.run();
}

}  // namespace tr::scenes
