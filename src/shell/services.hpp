// The analytics and push-notification clients: platform services with desktop implementations.
// The game only initialises analytics; of the push client it uses set-up, clearing delivered
// notifications, registration on request and the report of the device's identifiers.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/display.hpp"
#include "platform/json.hpp"

namespace tr::platform {
class Timers;
class InputDispatcher;
}  // namespace tr::platform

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

// Push on the desktop: no notification centre. Its identifier is a random UUID made once and kept
// in `idPath`; it is reported through the timers at the next loop pass. Standing in for an
// "iPhone OS" device, registerForNotifications brings up a stand-in of the system's permission
// prompt (once per device, like the system's: the answer is kept next to the identifier) and the
// identifiers wait until it has been answered, either way. Every call is told to `trace`.
struct DesktopPushOptions {
  std::string platformName;                    // "iPhone OS": the prompt
  platform::Group* stage = nullptr;            // the prompt goes on top of it (none: no prompt shown)
  platform::InputDispatcher* input = nullptr;  // the prompt is modal while up
  double width = 320, height = 480;            // content area
  // Draws a caption of the prompt (centred on 0, 0); absent: captions that draw nothing.
  std::function<platform::DisplayHandle(const std::string& caption)> makeLabel;
  std::function<void(const std::string&)> trace;
};

class DesktopPushClient : public PushClient {
 public:
  DesktopPushClient(platform::Timers& timers, std::string idPath, DesktopPushOptions options = {});
  ~DesktopPushClient() override;

  void setAutoRegister(bool on) override;
  void init(const std::string& appId, const std::string& senderId,
            std::function<void(const platform::Json&)> onNotification) override;
  void clearAllNotifications() override;
  void registerForNotifications() override;
  void requestIdentifiers(std::function<void(const PushIdentifiers&)> onIds) override;

  bool autoRegister() const { return autoRegister_; }
  const std::string& appId() const { return appId_; }
  const std::string& senderId() const { return senderId_; }
  int clears() const { return clears_; }
  int registrations() const { return registrations_; }
  bool promptShown() const { return prompt_ != nullptr; }
  std::optional<bool> permission() const;  // the prompt's answer: true "Allow"; absent: not asked
  void answerPrompt(bool allow);           // what a tap on either button does
  void setTrace(std::function<void(const std::string&)> trace) { options_.trace = std::move(trace); }

 private:
  void showPrompt();
  void closePrompt();
  void report(std::function<void(const PushIdentifiers&)> onIds);
  void trace(const std::string& line) const;

  platform::Timers& timers_;
  std::string idPath_;
  DesktopPushOptions options_;
  bool autoRegister_ = true;
  std::string appId_, senderId_;
  std::function<void(const platform::Json&)> onNotification_;
  int clears_ = 0, registrations_ = 0;
  std::shared_ptr<platform::Group> prompt_;
  std::vector<std::function<void(const PushIdentifiers&)>> waiting_;  // until the prompt is answered
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace tr::shell
