#include "shell/services.hpp"

#include <cctype>
#include <fstream>
#include <random>

#include "platform/timers.hpp"

namespace tr::shell {

namespace {

class DesktopAnalytics : public AnalyticsClient {
 public:
  void init(const AnalyticsOptions& options) override {
    options_ = options;
    initialised_ = true;
  }
  bool initialised() const override { return initialised_; }

 private:
  AnalyticsOptions options_;
  bool initialised_ = false;
};

bool looksLikeUuid(const std::string& s) {
  if (s.size() != 36) return false;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
    if (dash ? s[i] != '-' : !std::isxdigit(static_cast<unsigned char>(s[i]))) return false;
  }
  return true;
}

std::string randomUuid() {
  std::random_device device;
  std::uniform_int_distribution<int> nibble(0, 15);
  static constexpr char kHex[] = "0123456789abcdef";
  std::string id;
  for (int i = 0; i < 36; ++i) {
    if (i == 8 || i == 13 || i == 18 || i == 23) {
      id += '-';
    } else if (i == 14) {
      id += '4';  // version 4: random
    } else if (i == 19) {
      id += kHex[8 + nibble(device) % 4];
    } else {
      id += kHex[nibble(device)];
    }
  }
  return id;
}

// The stored identifier, or a new one (kept in memory only when the file cannot be written).
std::string loadOrMakePushId(const std::string& path) {
  std::string id;
  if (std::ifstream in(path); in) std::getline(in, id);
  if (looksLikeUuid(id)) return id;
  id = randomUuid();
  if (std::ofstream out(path, std::ios::trunc); out) out << id << '\n';
  return id;
}

}  // namespace

std::unique_ptr<AnalyticsClient> makeDesktopAnalytics() { return std::make_unique<DesktopAnalytics>(); }

DesktopPushClient::DesktopPushClient(platform::Timers& timers, std::string idPath)
    : timers_(timers), idPath_(std::move(idPath)) {}

void DesktopPushClient::init(const std::string& appId, const std::string& senderId,
                             std::function<void(const platform::Json&)> onNotification) {
  appId_ = appId;
  senderId_ = senderId;
  onNotification_ = std::move(onNotification);
}

void DesktopPushClient::requestIdentifiers(std::function<void(const PushIdentifiers&)> onIds) {
  if (!onIds) return;
  PushIdentifiers ids{loadOrMakePushId(idPath_), ""};  // no push token without a push service
  timers_.performWithDelay(0, [onIds = std::move(onIds), ids] { onIds(ids); });
}

}  // namespace tr::shell
