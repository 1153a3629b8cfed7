// The analytics and push-notification clients: platform services with desktop implementations.
// The game only initialises analytics; of the push client it uses set-up, clearing delivered
// notifications, registration on request and the report of the device's identifiers.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/json.hpp"

namespace tr::platform {
class Timers;
}

namespace tr::shell {

struct AnalyticsOptions {
  bool liveMode = true;
  bool debugOutput = false;
  std::string productionTrackingId;
  std::string testTrackingId;
};

class AnalyticsClient {
 public:
  virtual ~AnalyticsClient() = default;
  virtual void init(const AnalyticsOptions& options) = 0;
  virtual bool initialised() const = 0;
};

struct PushIdentifiers {
  std::string pushId;
  std::string pushToken;
};

class PushClient {
 public:
  virtual ~PushClient() = default;
  virtual void setAutoRegister(bool on) = 0;
  virtual void init(const std::string& appId, const std::string& senderId,
                    std::function<void(const platform::Json& notification)> onNotification) = 0;
  virtual void clearAllNotifications() = 0;
  virtual void registerForNotifications() = 0;  // the permission prompt, where there is one
  // The client calls back later, on the event thread, with the device's identifiers.
  virtual void requestIdentifiers(std::function<void(const PushIdentifiers&)> onIds) = 0;
};

// Analytics on the desktop: remembers its options and sends nothing anywhere.
std::unique_ptr<AnalyticsClient> makeDesktopAnalytics();

// Push on the desktop: no notification centre and no prompt. Its identifier is a random UUID made
// once and kept in `idPath`; it is reported through `timers` at the next loop pass.
class DesktopPushClient : public PushClient {
 public:
  DesktopPushClient(platform::Timers& timers, std::string idPath);
  void setAutoRegister(bool on) override { autoRegister_ = on; }
  void init(const std::string& appId, const std::string& senderId,
            std::function<void(const platform::Json&)> onNotification) override;
  void clearAllNotifications() override { ++clears_; }
  void registerForNotifications() override { ++registrations_; }
  void requestIdentifiers(std::function<void(const PushIdentifiers&)> onIds) override;

  bool autoRegister() const { return autoRegister_; }
  const std::string& appId() const { return appId_; }
  const std::string& senderId() const { return senderId_; }
  int clears() const { return clears_; }
  int registrations() const { return registrations_; }

 private:
  platform::Timers& timers_;
  std::string idPath_;
  bool autoRegister_ = true;
  std::string appId_, senderId_;
  std::function<void(const platform::Json&)> onNotification_;
  int clears_ = 0, registrations_ = 0;
};

}  // namespace tr::shell
