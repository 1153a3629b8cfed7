// Sharing, invitations and review, platform services: the platform's share popup, the social
// network's SDK and the store popup. None exists on the desktop; its implementations live in
// backends/desktop_social.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace tr::platform {

struct ShareImage {
  std::string filename;  // "twitter.png"
  std::string baseDir;   // "resources": the game's own files
};

struct SharePopupEvent {
  std::string name, type, action;
  bool limitReached = false;
};

class SharePopup {
 public:
  virtual ~SharePopup() = default;
  virtual bool canShowPopup(const std::string& service) const = 0;
  virtual void show(const std::string& service, const std::string& message,
                    const std::vector<ShareImage>& images,
                    std::function<void(const SharePopupEvent&)> listener) = 0;
  // Puts a short text on the device's clipboard (beside the popup, not instead of it); false
  // where there is no clipboard to put it on.
  virtual bool copyToClipboard(const std::string& /*text*/) { return false; }
};

struct StoreOptions {
  std::string iOSAppId;
  std::string androidAppPackageName;
  std::string nookAppEAN;
  std::vector<std::string> supportedAndroidStores;  // in the order they may be offered
};

class StorePopup {
 public:
  virtual ~StorePopup() = default;
  virtual void show(const std::string& kind, const StoreOptions& options) = 0;  // kind: "appStore"
};

struct SocialEvent {
  std::string type;      // "session", "dialog", ...
  std::string phase;     // of a session event: "login", "loginFailed", ...
  std::string response;  // of a dialog event
};

class SocialSdk {
 public:
  virtual ~SocialSdk() = default;
  // The listener hears every later event, the dialogs' included.
  virtual void login(std::function<void(const SocialEvent&)> listener) = 0;
  virtual void showDialog(const std::string& name, const std::map<std::string, std::string>& options) = 0;
};

}  // namespace tr::platform
