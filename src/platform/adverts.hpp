// The interstitial-advert network client, a platform service. No advert library exists on the
// desktop: its implementation serves house adverts (see backends/desktop).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tr::platform {

struct AdvertEvent {
  bool isError = false;
  std::string response;  // the error's response text (it holds the network's error codes)
  std::string phase;     // "init" or "loaded" when not an error
  std::string type;      // of a loaded advert
  std::string placementId;
};

using AdvertListener = std::function<void(const AdvertEvent&)>;

class AdvertClient {
 public:
  virtual ~AdvertClient() = default;
  // The listener hears every later event, those of later loads included.
  virtual void init(AdvertListener listener, const std::vector<std::string>& testDevices) = 0;
  virtual void load(const std::string& type, const std::string& placementId) = 0;
  virtual bool isLoaded(const std::string& placementId) const = 0;
  virtual void show(const std::string& type, const std::string& placementId) = 0;
};

}  // namespace tr::platform
