// `makeButton`: an image button with an optional second state (two images that swap on each tap),
// a press flash, and an inactive cover. Taps are ignored while inactive and while the maker's
// `ignoreTaps` says so (the screens pass "a new day's puzzle is due").
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "platform/audio.hpp"
#include "platform/display.hpp"
#include "platform/timers.hpp"

namespace tr::ui {

class GraphicSheets;

// What a button is made with: the registry of its images, the timers of its flash, the stage for
// a button without a group, the flash's colour and the tap sound (none: silent).
struct ButtonParts {
  GraphicSheets& sheets;
  platform::Timers& timers;
  platform::Group& stage;
  platform::Color flash;
  platform::Audio& audio;
  // Asked at each tap: a button made while the sounds are still loading sounds once they are in.
  std::function<std::shared_ptr<platform::Sound>()> tapSound;
};

struct ButtonPosition {
  double x = 0, y = 0;  // centre of the first image
  double w = 0, h = 0;
  double r = 6;  // corner radius
};

inline constexpr double kButtonCornerRadius = 6;
inline constexpr double kButtonFlashMs = 100;       // the highlight shows this long
inline constexpr double kButtonActionDelayMs = 50;  // then the action runs this much later

struct ButtonOptions {
  std::optional<std::string> image2;        // a two-state button's second image
  std::function<void()> func2;              // and its action
  std::optional<std::string> initialState;  // "off": start in state 2
  std::function<bool()> ignoreTaps;         // asked on each tap; empty: never ignore
};

class Button {
 public:
  ~Button();       // cancels a flash or an action still pending
  void cleanup();  // the same, at once: taps already made do nothing more

  void inactive();  // covers the button (only when made with a group)
  void active();
  ButtonPosition getPosition() const { return position_; }

  int state() const { return state_; }  // 1: first image shown, 2: second
  bool isInactive() const { return inactive_; }
  std::shared_ptr<platform::Image> image1() const { return image1_.lock(); }
  std::shared_ptr<platform::Image> image2() const { return image2_.lock(); }
  std::shared_ptr<platform::RectShape> highlight() const { return highlight_.lock(); }
  std::shared_ptr<platform::RectShape> grey() const { return grey_.lock(); }

 private:
  friend struct ButtonMaker;
  friend std::shared_ptr<Button> makeButton(const ButtonParts&, platform::Group*, const std::string&, double,
                                            double, double, double, std::function<void()>, ButtonOptions);
  Button() = default;
  void tapped();
  void showState(int state);

  std::function<void()> func1_, func2_;
  std::function<bool()> ignoreTaps_;
  int state_ = 1;
  // The display tree owns the images; the tap listeners own this record.
  std::weak_ptr<platform::Image> image1_, image2_;
  std::weak_ptr<platform::RectShape> highlight_, grey_;
  platform::Group* group_ = nullptr;
  std::weak_ptr<platform::DisplayObject> groupAlive_;
  bool inactive_ = false;
  ButtonPosition position_;
  platform::Timers* timers_ = nullptr;
  platform::Audio* audio_ = nullptr;
  std::function<std::shared_ptr<platform::Sound>()> tapSound_;
  std::set<platform::TimerId> pending_;
  std::weak_ptr<Button> self_;
};

// Without a group the images go to the stage and the button cannot be made inactive.
std::shared_ptr<Button> makeButton(const ButtonParts& parts, platform::Group* group,
                                   const std::string& imageName, double x, double y, double width,
                                   double height, std::function<void()> func1, ButtonOptions options = {});

}  // namespace tr::ui
