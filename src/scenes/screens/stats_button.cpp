#include "scenes/screens/stats_button.hpp"

namespace tr::scenes {

namespace {

// The bar buttons' palette (their artwork is drawn on a 110-unit square).
constexpr platform::Color kEdge{0x4a / 255.0, 0x18 / 255.0, 0, 1};
constexpr platform::Color kLip{0xb8 / 255.0, 0x40 / 255.0, 0x0c / 255.0, 1};
constexpr platform::Color kFace{0xff / 255.0, 0x8c / 255.0, 0x26 / 255.0, 1};
constexpr platform::Color kGloss{0xff / 255.0, 0xd6 / 255.0, 0x6a / 255.0, 0.75};
constexpr platform::Color kShadow{0.32, 0.08, 0, 0.55};
constexpr platform::Color kWhite{1, 1, 1, 1};
constexpr double kArt = 110;

std::shared_ptr<platform::RectShape> rect(platform::Group& g, double cx, double cy, double w, double h,
                                          double r, platform::Color fill) {
  auto s = g.add<platform::RectShape>(w, h, r);
  s->x = cx;
  s->y = cy;
  s->fill = fill;
  return s;
}

}  // namespace

std::shared_ptr<ui::Button> makeStatsButton(const SceneContext& ctx, platform::Group& group, double x,
                                            double y, double size, std::function<void()> action) {
  auto button = ctx.button(&group, "yesterday", x, y, size, size, std::move(action));
  auto image = button->image1();
  image->isVisible = false;
  image->isHitTestable = true;
  image->name = "statsButton";  // not to be taken for the yesterday row's button

  auto icon = std::make_shared<platform::Group>();
  icon->name = kStatsIconName;
  icon->x = x;
  icon->y = y;
  const double k = size / kArt;
  rect(*icon, 0, 0, 108 * k, 108 * k, 22 * k, kEdge);
  rect(*icon, 0, 1.5 * k, 104 * k, 103 * k, 20 * k, kLip);
  rect(*icon, 0, -2 * k, 104 * k, 96 * k, 20 * k, kFace);
  rect(*icon, 0, -26 * k, 96 * k, 44 * k, 18 * k, kGloss);
  // Three rising bars on a base line, each with the icons' dark offset copy behind it.
  struct Bar {
    double cx, height;
  };
  const Bar bars[] = {{-24, 26}, {0, 44}, {24, 60}};
  const double base = 30 * k;
  for (const platform::Color& colour : {kShadow, kWhite}) {
    const double dy = colour.a < 1 ? 3 * k : 0;
    for (const Bar& b : bars)
      rect(*icon, b.cx * k, base - b.height * k / 2 + dy, 16 * k, b.height * k, 3 * k, colour);
    rect(*icon, 0, base + 5 * k + dy, 74 * k, 6 * k, 3 * k, colour);
  }
  // Under the button's flash and cover, which the widget keeps on top.
  group.insert(icon);
  if (auto h = button->highlight()) h->toFront();
  return button;
}

}  // namespace tr::scenes
