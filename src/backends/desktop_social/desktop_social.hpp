// Sharing, invitations and review on the desktop, where no social SDK, share popup or store popup
// exists. The share popup opens the web page for posting the message in the desktop's browser;
// the store popup opens the store link of the platform the device stands in for; the SDK's login
// and its dialogs are stand-ins that report their events. Headless, nothing is opened. Every call
// goes to the trace with its arguments. The share popup also puts a short text on the clipboard.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/sharing.hpp"
#include "platform/timers.hpp"

namespace tr::desktop {

struct DesktopSocialOptions {
  bool headless = true;        // open nothing
  bool canShare = true;        // the share popup can be shown (`--share yes|no`)
  std::string platformName;    // "Android" opens the Google link, anything else Apple's
  std::string appleStoreUrl;   // APPLE_URL
  std::string googleStoreUrl;  // GOOGLE_URL
  std::string shareWebBase = "https://twitter.com/intent/tweet?text=";
  // Opens a link in the desktop's browser; by default xdg-open (never called headless).
  std::function<void(const std::string& url)> openUrl;
  // Puts a text on the clipboard, true when it did; by default SDL's clipboard when a window is
  // open, none headless (the game's set-up gives headless runs one that only traces).
  std::function<bool(const std::string& text)> setClipboard;
};

class DesktopSocial {
 public:
  // SDK events come through `timers`, on the event thread, as a real SDK's would.
  DesktopSocial(DesktopSocialOptions options, platform::Timers& timers);

  std::shared_ptr<platform::SharePopup> sharePopup() const { return share_; }
  std::shared_ptr<platform::SocialSdk> socialSdk() const { return social_; }
  std::shared_ptr<platform::StorePopup> storePopup() const { return store_; }

  // Trace hook: one line per call ("share show twitter ...").
  void setTrace(std::function<void(const std::string& line)> trace);

  struct Shared;  // what the three services share: options, timers, trace

 private:
  std::shared_ptr<Shared> shared_;
  std::shared_ptr<platform::SharePopup> share_;
  std::shared_ptr<platform::SocialSdk> social_;
  std::shared_ptr<platform::StorePopup> store_;
};

// Percent-encoding of everything but unreserved characters.
std::string encodeUrlComponent(const std::string& text);
// A link safe to hand to the browser opener: http(s) and URL characters only.
bool isOpenableUrl(const std::string& url);

}  // namespace tr::desktop
