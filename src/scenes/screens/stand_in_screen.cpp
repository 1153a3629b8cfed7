#include "scenes/screens/stand_in_screen.hpp"

#include "platform/input.hpp"
#include "platform/runtime.hpp"
#include "ui/backgrounds.hpp"
#include "ui/make_text.hpp"
#include "ui/text_styles.hpp"

namespace tr::scenes {

void StandInScreen::show(platform::ScenePhase phase, platform::Group& view, const nlohmann::json&) {
  if (phase != platform::ScenePhase::will) return;
  visit_ = std::make_unique<platform::Scope>(rt_);
  const double width = rt_.area().width, height = rt_.area().height;
  view.insert(ui::makeBackground(width, height));
  view.insert(ui::ownText(*visit_, ui::makeTitle(ui::MedRed, title_)));
  if (next_.empty()) return;
  auto plate = view.add<platform::RectShape>(width, height);
  plate->x = width / 2;
  plate->y = height / 2;
  plate->alpha = 0;
  plate->isHitTestable = true;
  plate->onTap = [this](const platform::TapEvent&) {
    rt_.scenes().gotoScene(next_, {{"ad", false}});
    return true;
  };
}

void StandInScreen::hide(platform::ScenePhase phase, platform::Group&) {
  if (phase == platform::ScenePhase::did) visit_.reset();
}

void registerStandInScreen(platform::Runtime& runtime, const std::string& name, const std::string& title,
                           const std::string& next) {
  if (!runtime.scenes().has(name))
    runtime.scenes().registerScene(name, std::make_shared<StandInScreen>(runtime, title, next));
}

}  // namespace tr::scenes
