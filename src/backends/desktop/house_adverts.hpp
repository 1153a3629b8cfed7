// The advert client on the desktop, where no advert network exists: house adverts. A shown advert
// is a full-screen card of our own artwork over the whole stage, overlay included, that the
// player closes with its close button; nothing below it takes touches meanwhile. The behaviour
// setting lets a run exercise the game's handling: adverts that work, a network that never answers
// its initialisation, or loads that fail with given error codes.
#pragma once

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/adverts.hpp"
#include "platform/display.hpp"
#include "platform/events.hpp"

namespace tr::platform {
class Runtime;
}

namespace tr::desktop {

struct HouseAdvertOptions {
  enum class Mode { on, off, fail };
  Mode mode = Mode::on;
  std::vector<std::string> failCodes;  // fail: every load's error text holds these
};

class HouseAdverts final : public platform::AdvertClient, public std::enable_shared_from_this<HouseAdverts> {
 public:
  using Trace = std::function<void(const std::string& line)>;

  // Reports arrive at a later loop pass of `runtime`, never inside the call that caused them.
  // `trace` hears every call with its arguments and every event.
  HouseAdverts(platform::Runtime& runtime, HouseAdvertOptions options, Trace trace = {});

  void init(platform::AdvertListener listener, const std::vector<std::string>& testDevices) override;
  void load(const std::string& type, const std::string& placementId) override;
  bool isLoaded(const std::string& placementId) const override;
  void show(const std::string& type, const std::string& placementId) override;

  void setTrace(Trace trace) { trace_ = std::move(trace); }
  bool showing() const { return card_ != nullptr; }
  std::shared_ptr<platform::Group> card() const { return card_; }
  std::shared_ptr<platform::DisplayObject> closeButton() const { return closeButton_.lock(); }
  void close();  // what the close button does

 private:
  void report(platform::AdvertEvent event);  // at the next loop pass
  void note(const std::string& line) const;
  std::shared_ptr<platform::Group> makeCard();
  void holdTouches();

  platform::Runtime& rt_;
  HouseAdvertOptions options_;
  Trace trace_;
  platform::AdvertListener listener_;
  bool initialised_ = false;  // the init report has gone out
  std::set<std::string> loaded_;
  std::shared_ptr<platform::Group> card_;
  std::string shownPlacement_;
  std::weak_ptr<platform::DisplayObject> closeButton_;
  platform::ListenerId modalKeeper_ = 0;
};

}  // namespace tr::desktop
