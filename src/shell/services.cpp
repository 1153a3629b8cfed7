#include "shell/services.hpp"

#include <cctype>
#include <fstream>

#include "platform/device.hpp"
#include "platform/input.hpp"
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

// The stored identifier, or a new one (kept in memory only when the file cannot be written).
std::string loadOrMakePushId(const std::string& path) {
  std::string id;
  if (std::ifstream in(path); in) std::getline(in, id);
  if (looksLikeUuid(id)) return id;
  id = platform::makeRandomUuid();
  if (std::ofstream out(path, std::ios::trunc); out) out << id << '\n';
  return id;
}

}  // namespace

std::unique_ptr<AnalyticsClient> makeDesktopAnalytics() { return std::make_unique<DesktopAnalytics>(); }

namespace {

// A caption of the prompt: it names its text to the driver and the tests, and holds whatever the
// label maker drew for it.
class PromptCaption final : public platform::Group {
 public:
  explicit PromptCaption(std::string text) : text_(std::move(text)) {}
  std::optional<std::string> textContent() const override { return text_; }

 private:
  std::string text_;
};

std::string permissionPath(const std::string& idPath) { return idPath + ".permission"; }

}  // namespace

DesktopPushClient::DesktopPushClient(platform::Timers& timers, std::string idPath, DesktopPushOptions options)
    : timers_(timers), idPath_(std::move(idPath)), options_(std::move(options)) {}

DesktopPushClient::~DesktopPushClient() {
  *alive_ = false;
  closePrompt();
}

void DesktopPushClient::trace(const std::string& line) const {
  if (options_.trace) options_.trace("push " + line);
}

void DesktopPushClient::setAutoRegister(bool on) {
  autoRegister_ = on;
  trace(std::string("setAutoRegister ") + (on ? "true" : "false"));
}

void DesktopPushClient::init(const std::string& appId, const std::string& senderId,
                             std::function<void(const platform::Json&)> onNotification) {
  appId_ = appId;
  senderId_ = senderId;
  onNotification_ = std::move(onNotification);
  trace("init " + appId + " " + senderId);
}

void DesktopPushClient::clearAllNotifications() {
  ++clears_;
  trace("clearAllNotifications");
}

std::optional<bool> DesktopPushClient::permission() const {
  std::string answer;
  if (std::ifstream in(permissionPath(idPath_)); in) std::getline(in, answer);
  if (answer == "allowed") return true;
  if (answer == "denied") return false;
  return std::nullopt;
}

void DesktopPushClient::registerForNotifications() {
  ++registrations_;
  trace("registerForNotifications");
  // Like the system's, the prompt comes once per device; later requests go through silently.
  if (options_.platformName == "iPhone OS" && !permission() && !prompt_) showPrompt();
}

void DesktopPushClient::requestIdentifiers(std::function<void(const PushIdentifiers&)> onIds) {
  trace("requestIdentifiers");
  if (!onIds) return;
  if (prompt_) {
    waiting_.push_back(std::move(onIds));
    return;
  }
  report(std::move(onIds));
}

void DesktopPushClient::report(std::function<void(const PushIdentifiers&)> onIds) {
  PushIdentifiers ids{loadOrMakePushId(idPath_), ""};  // no push token without a push service
  std::weak_ptr<bool> alive = alive_;
  timers_.performWithDelay(0, [this, alive, onIds = std::move(onIds), ids] {
    if (auto a = alive.lock(); a && *a) trace("identifiers " + ids.pushId);
    onIds(ids);
  });
}

void DesktopPushClient::answerPrompt(bool allow) {
  if (!prompt_) return;
  if (std::ofstream out(permissionPath(idPath_), std::ios::trunc); out)
    out << (allow ? "allowed" : "denied") << '\n';
  trace(std::string("prompt answered ") + (allow ? "Allow" : "Don't Allow"));
  closePrompt();
  // The identifiers come either way: whether notifications can arrive is the service's business.
  auto waiting = std::move(waiting_);
  waiting_.clear();
  for (auto& onIds : waiting) report(std::move(onIds));
}

void DesktopPushClient::showPrompt() {
  if (!options_.stage) return;
  const double W = options_.width, H = options_.height;
  prompt_ = std::make_shared<platform::Group>();
  prompt_->name = "pushPermissionPrompt";
  auto caption = [this](const std::string& text, double x, double y) {
    auto c = prompt_->add<PromptCaption>(text);
    c->x = x;
    c->y = y;
    if (options_.makeLabel)
      if (auto drawn = options_.makeLabel(text)) c->insert(drawn);
  };

  // Everything under the card is out of reach while it is up.
  auto dim = prompt_->add<platform::RectShape>(W, H);
  dim->x = W / 2;
  dim->y = H / 2;
  dim->fill = {0, 0, 0, 0.45};
  dim->isHitTestable = true;
  dim->onTouch = [](const platform::TouchEvent&) { return true; };
  dim->onTap = [](const platform::TapEvent&) { return true; };

  const double cardW = 0.84 * W, cardH = 0.3 * H;
  auto card = prompt_->add<platform::RectShape>(cardW, cardH, 12);
  card->x = W / 2;
  card->y = H / 2;
  card->fill = {0.95, 0.95, 0.96, 1};
  caption("\"Tessarune\" Would Like to", W / 2, H / 2 - 0.1 * H);
  caption("Send You Notifications", W / 2, H / 2 - 0.05 * H);
  caption("Alerts, sounds and badges.", W / 2, H / 2 + 0.01 * H);

  const double buttonW = cardW / 2 - 6, buttonH = 0.07 * H, buttonY = H / 2 + cardH / 2 - buttonH / 2 - 6;
  const struct {
    const char* label;
    bool allow;
    double x;
  } buttons[] = {{"Don't Allow", false, W / 2 - cardW / 4}, {"Allow", true, W / 2 + cardW / 4}};
  for (const auto& b : buttons) {
    auto rect = prompt_->add<platform::RectShape>(buttonW, buttonH, 8);
    rect->x = b.x;
    rect->y = buttonY;
    rect->fill = {1, 1, 1, 1};
    rect->stroke = {0.6, 0.6, 0.65, 1};
    rect->strokeWidth = 1;
    rect->name = b.label;
    std::weak_ptr<bool> alive = alive_;
    const bool allow = b.allow;
    rect->onTap = [this, alive, allow](const platform::TapEvent&) {
      if (auto a = alive.lock(); a && *a) answerPrompt(allow);
      return true;
    };
    caption(b.label, b.x, buttonY);
  }

  options_.stage->insert(prompt_);
  if (options_.input) options_.input->addModalLayer(prompt_.get());
  trace("prompt shown");
}

void DesktopPushClient::closePrompt() {
  if (!prompt_) return;
  if (options_.input) options_.input->removeModalLayer(prompt_.get());
  prompt_->removeSelf();
  prompt_.reset();
}

}  // namespace tr::shell
