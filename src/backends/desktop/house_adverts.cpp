#include "backends/desktop/house_adverts.hpp"

#include <algorithm>

#include "platform/runtime.hpp"

namespace tr::desktop {

namespace {

// The game's own colours, so the card looks like part of it.
constexpr platform::Color kBackdrop{0x21 / 255.0, 0x21 / 255.0, 0x78 / 255.0, 0.94};
constexpr platform::Color kCardFill{0xfc / 255.0, 0xd0 / 255.0, 0x8d / 255.0, 1};
constexpr platform::Color kCardEdge{0xff / 255.0, 0x82 / 255.0, 0x2a / 255.0, 1};
constexpr platform::Color kTileFill{0xff / 255.0, 0xab / 255.0, 0x2a / 255.0, 1};
constexpr platform::Color kTileEdge{0x16 / 255.0, 0x16 / 255.0, 0x50 / 255.0, 1};
constexpr platform::Color kCloseFill{0xff / 255.0, 0x2a / 255.0, 0x2a / 255.0, 1};
constexpr double kCloseRadius = 14;
constexpr int kLogoPixelWidth = 436, kLogoPixelHeight = 340;  // assets/logo_trans.png

std::string joined(const std::vector<std::string>& parts, const std::string& sep) {
  std::string out;
  for (const std::string& p : parts) out += (out.empty() ? "" : sep) + p;
  return out;
}

template <class T>
std::shared_ptr<T> placed(std::shared_ptr<T> o, double x, double y) {
  o->x = x;
  o->y = y;
  return o;
}

}  // namespace

HouseAdverts::HouseAdverts(platform::Runtime& runtime, HouseAdvertOptions options, Trace trace)
    : rt_(runtime), options_(std::move(options)), trace_(std::move(trace)) {}

void HouseAdverts::note(const std::string& line) const {
  if (trace_) trace_("advert " + line);
}

void HouseAdverts::report(platform::AdvertEvent event) {
  std::weak_ptr<HouseAdverts> weak = weak_from_this();
  rt_.timers().performWithDelay(0, [weak, event = std::move(event)] {
    auto self = weak.lock();
    if (!self) return;
    if (event.isError) {
      self->note("event error " + event.response);
    } else {
      self->note("event " + event.phase + (event.type.empty() ? "" : " " + event.type) +
                 (event.placementId.empty() ? "" : " " + event.placementId));
    }
    if (event.phase == "init") self->initialised_ = true;
    if (event.phase == "loaded") self->loaded_.insert(event.placementId);
    if (self->listener_) {
      auto listener = self->listener_;  // the listener may call back in
      listener(event);
    }
  });
}

void HouseAdverts::init(platform::AdvertListener listener, const std::vector<std::string>& testDevices) {
  note("init testDevices=" + (testDevices.empty() ? std::string("none") : joined(testDevices, ",")));
  listener_ = std::move(listener);
  if (options_.mode == HouseAdvertOptions::Mode::off) return;  // a network that never answers
  platform::AdvertEvent e;
  e.phase = "init";
  report(std::move(e));
}

void HouseAdverts::load(const std::string& type, const std::string& placementId) {
  note("load " + type + " " + placementId);
  if (options_.mode == HouseAdvertOptions::Mode::off) return;
  platform::AdvertEvent e;
  if (options_.mode == HouseAdvertOptions::Mode::fail) {
    e.isError = true;
    e.response = "house advert load failed, error codes " + joined(options_.failCodes, " ");
  } else if (!initialised_) {
    e.isError = true;
    e.response = "house adverts not initialised";
  } else {
    e.phase = "loaded";
    e.type = type;
    e.placementId = placementId;
  }
  report(std::move(e));
}

bool HouseAdverts::isLoaded(const std::string& placementId) const {
  const bool loaded = loaded_.count(placementId) > 0;
  note("isLoaded " + placementId + " " + (loaded ? "true" : "false"));
  return loaded;
}

void HouseAdverts::show(const std::string& type, const std::string& placementId) {
  note("show " + type + " " + placementId);
  if (card_ || !loaded_.count(placementId)) return;
  loaded_.erase(placementId);  // one load, one showing
  shownPlacement_ = placementId;
  card_ = makeCard();
  rt_.stage().insert(card_);
  holdTouches();
  platform::AdvertEvent e;
  e.phase = "shown";
  e.type = type;
  e.placementId = placementId;
  report(std::move(e));
}

void HouseAdverts::close() {
  if (!card_) return;
  rt_.input().removeModalLayer(card_.get());
  card_->removeSelf();
  card_.reset();
  if (modalKeeper_) rt_.frames().remove(modalKeeper_);
  modalKeeper_ = 0;
  platform::AdvertEvent e;
  e.phase = "closed";
  e.placementId = shownPlacement_;
  report(std::move(e));
}

// The card is a modal layer while it shows, and stays in front of whatever opens on the stage
// meanwhile (an overlay, a prompt), so it keeps the touches until it is closed.
void HouseAdverts::holdTouches() {
  rt_.input().addModalLayer(card_.get());
  std::weak_ptr<HouseAdverts> weak = weak_from_this();
  modalKeeper_ = rt_.frames().add([weak](double) {
    auto self = weak.lock();
    if (!self || !self->card_) return;
    const auto& onStage = self->rt_.stage().children();
    if (onStage.empty() || onStage.back() != self->card_) self->card_->toFront();
  });
}

std::shared_ptr<platform::Group> HouseAdverts::makeCard() {
  const platform::ContentArea& area = rt_.area();
  const double sw = area.actualWidth(), sh = area.actualHeight();
  const double cx = area.screenOriginX() + sw / 2, cy = area.screenOriginY() + sh / 2;
  auto card = std::make_shared<platform::Group>();
  card->name = "houseAdvert";

  // The whole screen, letterbox bars too: every touch on it stops here.
  auto backdrop = placed(card->add<platform::RectShape>(sw, sh), cx, cy);
  backdrop->fill = kBackdrop;
  backdrop->isHitTestable = true;
  backdrop->onTouch = [](const platform::TouchEvent&) { return true; };
  backdrop->onTap = [](const platform::TapEvent&) { return true; };

  const double w = std::min(area.width, sw) * 0.84, h = std::min(area.height, sh) * 0.56;
  auto rays = placed(card->add<platform::CircleShape>(std::max(w, h) * 0.62), cx, cy);
  rays->sunbeam = platform::SunbeamFill{0.5, 0.5, 1, 42};
  rays->alpha = 0.45;

  auto panel = placed(card->add<platform::RectShape>(w, h, 12), cx, cy);
  panel->fill = kCardFill;
  panel->stroke = kCardEdge;
  panel->strokeWidth = 3;

  platform::SheetDescription logoDesc;
  logoDesc.frames.push_back({0, 0, kLogoPixelWidth, kLogoPixelHeight});
  logoDesc.sheetContentWidth = kLogoPixelWidth;
  logoDesc.sheetContentHeight = kLogoPixelHeight;
  const double logoW = w * 0.8, logoH = logoW * kLogoPixelHeight / kLogoPixelWidth;
  if (auto logo = rt_.loadImageSheet("logo_trans", logoDesc, false))
    placed(card->add<platform::Image>(logo, 1, logoW, logoH), cx, cy - h * 0.12);

  // Seven tiles under the logo, the game in a picture.
  const double tile = std::min(w / 9, h / 7);
  for (int i = 0; i < 7; ++i) {
    auto t = placed(card->add<platform::RectShape>(tile * 0.9, tile * 0.9, 4), cx + (i - 3) * tile,
                    cy + h / 2 - tile * 1.4);
    t->fill = kTileFill;
    t->stroke = kTileEdge;
    t->strokeWidth = 1.5;
    t->rotation = (i % 2 ? 6 : -6);
  }

  auto close = std::make_shared<platform::Group>();
  close->name = "houseAdvertClose";
  close->shortcut = "Escape";
  close->x = cx + w / 2 - kCloseRadius * 0.6;
  close->y = cy - h / 2 + kCloseRadius * 0.6;
  auto disc = close->add<platform::CircleShape>(kCloseRadius);
  disc->fill = kCloseFill;
  disc->stroke = {1, 1, 1, 1};
  disc->strokeWidth = 2;
  const double a = kCloseRadius * 0.45;
  for (const auto& pts :
       {std::vector<platform::Point>{{-a, -a}, {a, a}}, std::vector<platform::Point>{{-a, a}, {a, -a}}}) {
    auto line = close->add<platform::LineShape>(pts);
    line->strokeWidth = 3;
  }
  std::weak_ptr<HouseAdverts> weak = weak_from_this();
  disc->onTap = [weak](const platform::TapEvent&) {
    if (auto self = weak.lock()) self->close();
    return true;
  };
  card->insert(close);
  closeButton_ = disc;
  return card;
}

}  // namespace tr::desktop
