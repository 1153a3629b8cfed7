#include "platform/transitions.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tr::platform {

double ease(Easing e, double t) {
  if (!(t > 0)) return 0;  // exact ends, whatever rounding the curve does there
  if (t >= 1) return 1;
  switch (e) {
    case Easing::linear:
      return t;
    case Easing::inQuad:
      return t * t;
    case Easing::outQuad:
      return t * (2 - t);
    case Easing::inOutQuad:
      return t < 0.5 ? 2 * t * t : 1 - 2 * (1 - t) * (1 - t);
    case Easing::outExpo:
      return 1 - std::pow(2, -10 * t);
    case Easing::inOutSine:
      return (1 - std::cos(std::numbers::pi * t)) / 2;
    case Easing::outBack: {
      const double c1 = 1.70158, c3 = c1 + 1, u = t - 1;
      return 1 + c3 * u * u * u + c1 * u * u;
    }
  }
  return t;
}

struct Transitions::Item {
  TransitionId id = 0;
  TweenOptions options;
  double beginMs = 0;  // when the delay ends
  bool started = false;
  bool live = true;  // false once cancelled, finished or gone
  bool cancelled = false;

  // A display tween: the target and its start and end values.
  std::weak_ptr<DisplayObject> target;
  const DisplayObject* targetKey = nullptr;
  TweenTo to, from;

  // A value tween.
  std::function<void(double)> setter;
  double valueFrom = 0, valueTo = 0;
  std::weak_ptr<void> owner;
  bool hasOwner = false;

  bool targetGone() const {
    if (setter) return hasOwner && owner.expired();
    return target.expired();
  }
};

namespace {

bool weakWasSet(const std::weak_ptr<void>& w) {
  const std::weak_ptr<void> empty;
  return w.owner_before(empty) || empty.owner_before(w);
}

void readStart(const DisplayObject& o, const TweenTo& to, TweenTo& from) {
  if (to.x) from.x = o.x;
  if (to.y) from.y = o.y;
  if (to.alpha) from.alpha = o.alpha;
  if (to.xScale) from.xScale = o.xScale;
  if (to.yScale) from.yScale = o.yScale;
  if (to.rotation) from.rotation = o.rotation;
}

void apply(DisplayObject& o, const TweenTo& from, const TweenTo& to, double k) {
  auto mix = [k](const std::optional<double>& a, const std::optional<double>& b, double& out) {
    if (a && b) out = k == 1.0 ? *b : *a + (*b - *a) * k;
  };
  mix(from.x, to.x, o.x);
  mix(from.y, to.y, o.y);
  mix(from.alpha, to.alpha, o.alpha);
  mix(from.xScale, to.xScale, o.xScale);
  mix(from.yScale, to.yScale, o.yScale);
  mix(from.rotation, to.rotation, o.rotation);
}

}  // namespace

TransitionId Transitions::to(const DisplayHandle& target, TweenTo props, TweenOptions options) {
  auto item = std::make_shared<Item>();
  item->id = nextId_++;
  item->beginMs = clock_.processMs() + std::max(0.0, options.delayMs);
  item->options = std::move(options);
  item->target = target;
  item->targetKey = target.get();
  item->to = props;
  items_.push_back(item);
  return item->id;
}

TransitionId Transitions::value(double from, double to, std::function<void(double)> setter,
                                TweenOptions options, std::weak_ptr<void> owner) {
  auto item = std::make_shared<Item>();
  item->id = nextId_++;
  item->beginMs = clock_.processMs() + std::max(0.0, options.delayMs);
  item->options = std::move(options);
  item->setter = setter ? std::move(setter) : [](double) {};
  item->valueFrom = from;
  item->valueTo = to;
  item->hasOwner = weakWasSet(owner);
  item->owner = std::move(owner);
  items_.push_back(item);
  return item->id;
}

bool Transitions::cancel(TransitionId id) {
  auto it = std::find_if(items_.begin(), items_.end(), [id](const auto& i) { return i->id == id; });
  if (it == items_.end()) {
    // Finished in this step, its completion still to come: cancelling it now keeps it from running.
    auto done = std::find_if(completing_.begin(), completing_.end(),
                             [id](const auto& i) { return i->id == id && !i->cancelled; });
    if (done == completing_.end()) return false;
    (*done)->cancelled = true;
    return true;
  }
  (*it)->live = false;
  (*it)->cancelled = true;
  items_.erase(it);
  return true;
}

bool Transitions::isRunning(TransitionId id) const {
  return std::any_of(items_.begin(), items_.end(), [id](const auto& i) { return i->id == id; });
}

void Transitions::cancelFor(const DisplayObject* target) {
  if (!target) return;
  for (auto& i : items_) {
    if (!i->setter && i->targetKey == target) {
      i->live = false;
      i->cancelled = true;
    }
  }
  for (auto& i : completing_) {
    if (!i->setter && i->targetKey == target) i->cancelled = true;
  }
  std::erase_if(items_, [](const auto& i) { return !i->live; });
}

void Transitions::cancelAll() {
  for (auto& i : items_) i->live = false;
  for (auto& i : completing_) i->cancelled = true;
  items_.clear();
}

void Transitions::step() {
  const double now = clock_.processMs();
  const auto snapshot = items_;
  std::vector<std::shared_ptr<Item>> finished;
  for (const auto& item : snapshot) {
    if (!item->live) continue;  // cancelled by a setter earlier in this step
    if (item->targetGone()) {
      item->live = false;
      continue;
    }
    if (now < item->beginMs) continue;
    const double duration = item->options.timeMs;
    const double t = duration > 0 ? (now - item->beginMs) / duration : 1;
    const double k = t >= 1 ? 1 : ease(item->options.easing, t);  // ends exactly on the target
    if (item->setter) {
      item->started = true;
      item->setter(k == 1.0 ? item->valueTo : item->valueFrom + (item->valueTo - item->valueFrom) * k);
    } else if (auto obj = item->target.lock()) {
      if (!item->started) readStart(*obj, item->to, item->from);
      item->started = true;
      apply(*obj, item->from, item->to, k);
    }
    if (t >= 1) {
      item->live = false;
      finished.push_back(item);
    }
  }
  std::erase_if(items_, [](const auto& i) { return !i->live; });
  // A completion may cancel a tween that finished in this same step: its completion then never runs.
  completing_.insert(completing_.end(), finished.begin(), finished.end());
  for (const auto& item : finished) {
    if (item->cancelled) continue;
    item->cancelled = true;  // done: a later cancel of it reports false
    if (item->options.onComplete) item->options.onComplete();
  }
  std::erase_if(completing_, [&finished](const auto& i) {
    return std::find(finished.begin(), finished.end(), i) != finished.end();
  });
}

}  // namespace tr::platform
