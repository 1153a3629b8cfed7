/*
 * Runs an image button from tap to action. Each image's tap listener calls tapped, which plays the
 * sound, shows the highlight and starts a chain of two timers: the first hides the highlight and
 * switches the state, the second runs the action. The listeners own the button while the button
 * holds its display objects weakly, so it goes with its images unless someone else keeps it.
 * Pending timer ids are tracked so that cleanup can cancel the chain midway.
 */
#include "ui/button.hpp"

#include "ui/graphic_sheets.hpp"

namespace tr::ui {

namespace {

// The desktop keys that press the buttons every screen has (see platform/shortcuts.hpp).
std::string shortcutFor(const std::string& imageName) {
  if (imageName == "close") return "Escape";
  if (imageName == "hint") return "Ctrl+H";
  if (imageName == "soundon" || imageName == "soundoff") return "Ctrl+M";
  return {};
}

}  // namespace

// As a friend this can reach the private constructor, which std::make_shared could not. The
// listener's copy of the shared pointer is what keeps a button alive when the caller drops the
// returned one.
struct ButtonMaker {
  static std::shared_ptr<Button> make() { return std::shared_ptr<Button>(new Button()); }
  static void wire(const std::shared_ptr<Button>& b, const std::shared_ptr<platform::Image>& image) {
    image->onTap = [b](const platform::TapEvent&) {
      b->tapped();
      return true;
    };
  }
};

Button::~Button() { cleanup(); }

void Button::cleanup() {
  if (timers_) {
    for (platform::TimerId id : pending_) timers_->cancel(id);
  }
  pending_.clear();
}

void Button::showState(int state) {
  state_ = state;
  if (auto i1 = image1_.lock()) i1->alpha = state == 1 ? 1 : 0;
  if (auto i2 = image2_.lock()) i2->alpha = state == 2 ? 1 : 0;
}

void Button::inactive() {
  // group_ is a bare pointer, so the weak reference has to be checked before it is used.
  if (!group_ || groupAlive_.expired()) return;
  inactive_ = true;
  // Removing the previous cover keeps repeated calls from stacking covers and darkening the button
  // further.
  if (auto old = grey_.lock()) old->removeSelf();
  auto cover = group_->add<platform::RectShape>(position_.w + 2, position_.h + 2, kButtonCornerRadius);
  cover->fill = {0, 0, 0, 1};
  cover->alpha = 0.3;
  cover->x = position_.x;
  cover->y = position_.y;
  grey_ = cover;
}

void Button::active() {
  inactive_ = false;
  if (auto cover = grey_.lock()) cover->removeSelf();
  grey_.reset();
}

// Each tap runs its own sequence: flash, then after 100 ms clear the flash and, 50 ms later, the
// action of the state that was tapped.
void Button::tapped() {
  if (inactive_ || (ignoreTaps_ && ignoreTaps_())) return;
  if (tapSound_)
    if (auto sound = tapSound_()) audio_->play(sound);
  if (auto h = highlight_.lock()) h->alpha = 0.1;

  auto schedule = [this](double delayMs, std::function<void()> fn) {
    // The id is known only once performWithDelay has returned, yet the callback needs it to take
    // itself off pending_; the shared holder bridges the two.
    auto id = std::make_shared<platform::TimerId>(0);
    *id = timers_->performWithDelay(delayMs, [this, weak = self_, id, fn = std::move(fn)] {
      // The bare `this` may be used only after this lock succeeds, and `keep` then holds the
      // button alive while fn runs.
      auto keep = weak.lock();
      if (!keep) return;
      pending_.erase(*id);
      // The view went while the scene kept the button: the tap belonged to a screen that is gone.
      if (image1_.expired()) return cleanup();
      fn();
    });
    pending_.insert(*id);
  };
  schedule(kButtonFlashMs, [this, schedule] {
    if (auto h = highlight_.lock()) h->alpha = 0;
    // The state is read when the flash ends, and the action is picked before showState changes it.
    // With both actions set, two taps within 100 ms therefore run func1 and then func2.
    if (state_ == 1) {
      if (func1_) schedule(kButtonActionDelayMs, func1_);
      if (func2_) showState(2);
    } else {
      if (func2_) schedule(kButtonActionDelayMs, func2_);
      showState(1);
    }
  });
}

std::shared_ptr<Button> makeButton(const ButtonParts& parts, platform::Group* group,
                                   const std::string& imageName, double x, double y, double width,
                                   double height, std::function<void()> func1, ButtonOptions options) {
  GraphicSheets& gsi = parts.sheets;
  auto button = ButtonMaker::make();
  // Must be set before a tap can arrive, since each timer callback gives up when self_ cannot be
  // locked.
  button->self_ = button;
  button->timers_ = &parts.timers;
  button->audio_ = &parts.audio;
  button->tapSound_ = parts.tapSound;
  button->group_ = group;
  if (group) button->groupAlive_ = group->weak_from_this();
  button->func1_ = std::move(func1);
  button->func2_ = std::move(options.func2);
  button->ignoreTaps_ = std::move(options.ignoreTaps);
  button->position_ = {x, y, width, height, kButtonCornerRadius};

  auto image1 = gsi.getImage(imageName, width, height, group);
  image1->x = x;
  image1->y = y;
  image1->shortcut = shortcutFor(imageName);
  button->image1_ = image1;
  ButtonMaker::wire(button, image1);
  if (options.image2) {
    auto image2 = gsi.getImage(*options.image2, width, height, group);
    image2->x = x;
    image2->y = y;
    image2->alpha = 0;
    image2->shortcut = shortcutFor(*options.image2);
    button->image2_ = image2;
    ButtonMaker::wire(button, image2);
  }

  auto highlight = std::make_shared<platform::RectShape>(width, height, kButtonCornerRadius);
  highlight->fill = parts.flash;
  highlight->alpha = 0;
  highlight->x = x;
  highlight->y = y;
  if (group) {
    group->insert(highlight);
  } else {
    parts.stage.insert(highlight);
  }
  button->highlight_ = highlight;

  // Comes after both images are stored, because showState reaches them through the weak pointers.
  if (options.initialState == "off") button->showState(2);
  return button;
}

}  // namespace tr::ui
