#include "backends/desktop_social/desktop_social.hpp"

#include <SDL.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cctype>
#include <cstdio>

extern char** environ;

namespace tr::desktop {

struct DesktopSocial::Shared {
  DesktopSocialOptions options;
  platform::Timers& timers;
  std::function<void(const std::string&)> trace;

  void note(const std::string& line) const {
    if (trace) trace(line);
  }
  void open(const std::string& url) const {
    if (options.headless) return;
    if (!isOpenableUrl(url)) return note("not opened: " + url);
    if (options.openUrl) options.openUrl(url);
  }
};

namespace {

std::string join(const std::vector<std::string>& parts) {
  std::string out;
  for (const auto& p : parts) out += (out.empty() ? "" : ",") + p;
  return out;
}

#ifndef __EMSCRIPTEN__  // a browser build gives its own openUrl
// xdg-open in its own process; a child that has finished is reaped at the next open.
void xdgOpen(const std::string& url) {
  while (::waitpid(-1, nullptr, WNOHANG) > 0) {
  }
  pid_t pid = 0;
  const char* argv[] = {"xdg-open", url.c_str(), nullptr};
  if (::posix_spawnp(&pid, "xdg-open", nullptr, nullptr, const_cast<char* const*>(argv), environ) != 0)
    std::fprintf(stderr, "cannot run xdg-open for %s\n", url.c_str());
}
#endif

class SharePopup final : public platform::SharePopup {
 public:
  explicit SharePopup(std::shared_ptr<DesktopSocial::Shared> s) : s_(std::move(s)) {}
  bool canShowPopup(const std::string& service) const override {
    const bool can = s_->options.canShare && service == "twitter";
    s_->note("share canShowPopup " + service + " " + (can ? "yes" : "no"));
    return can;
  }
  void show(const std::string& service, const std::string& message,
            const std::vector<platform::ShareImage>& images,
            std::function<void(const platform::SharePopupEvent&)> listener) override {
    std::vector<std::string> files;
    for (const auto& i : images) files.push_back(i.filename + "@" + i.baseDir);
    s_->note("share show " + service + " images=" + join(files) + " message=" + message);
    if (!s_->options.canShare || service != "twitter") return;
    s_->open(s_->options.shareWebBase + encodeUrlComponent(message));
    // The browser does the rest; the popup reports that it was shown.
    s_->timers.performWithDelay(0, [listener = std::move(listener), service] {
      if (listener) listener({"popup", service, "sent", false});
    });
  }
  bool copyToClipboard(const std::string& text) override {
    const bool copied = s_->options.setClipboard && s_->options.setClipboard(text);
    if (copied) s_->note("clipboard " + text);
    return copied;
  }

 private:
  std::shared_ptr<DesktopSocial::Shared> s_;
};

class StorePopup final : public platform::StorePopup {
 public:
  explicit StorePopup(std::shared_ptr<DesktopSocial::Shared> s) : s_(std::move(s)) {}
  void show(const std::string& kind, const platform::StoreOptions& o) override {
    s_->note("store show " + kind + " iOSAppId=" + o.iOSAppId +
             " androidAppPackageName=" + o.androidAppPackageName + " nookAppEAN=" + o.nookAppEAN +
             " supportedAndroidStores=" + join(o.supportedAndroidStores));
    if (kind != "appStore") return;
    s_->open(s_->options.platformName == "Android" ? s_->options.googleStoreUrl : s_->options.appleStoreUrl);
  }

 private:
  std::shared_ptr<DesktopSocial::Shared> s_;
};

class SocialSdk final : public platform::SocialSdk {
 public:
  explicit SocialSdk(std::shared_ptr<DesktopSocial::Shared> s) : s_(std::move(s)) {}
  void login(std::function<void(const platform::SocialEvent&)> listener) override {
    s_->note("social login");
    *listener_ = std::move(listener);
    // The stand-in logs in at once.
    emit({"session", "login", ""});
  }
  void showDialog(const std::string& name, const std::map<std::string, std::string>& options) override {
    std::string line = "social dialog " + name;
    for (const auto& [key, value] : options) line += " " + key + "=" + value;
    s_->note(line);
    emit({"dialog", "", R"({"dialog":")" + name + R"(","stand-in":true})"});
  }

 private:
  void emit(platform::SocialEvent e) {
    s_->timers.performWithDelay(
        0, [weak = std::weak_ptr<std::function<void(const platform::SocialEvent&)>>(listener_),
            e = std::move(e)] {
          if (auto l = weak.lock(); l && *l) (*l)(e);
        });
  }
  std::shared_ptr<DesktopSocial::Shared> s_;
  std::shared_ptr<std::function<void(const platform::SocialEvent&)>> listener_ =
      std::make_shared<std::function<void(const platform::SocialEvent&)>>();
};

}  // namespace

DesktopSocial::DesktopSocial(DesktopSocialOptions options, platform::Timers& timers)
    : shared_(std::make_shared<Shared>(Shared{std::move(options), timers, {}})) {
#ifndef __EMSCRIPTEN__
  if (!shared_->options.openUrl) shared_->options.openUrl = xdgOpen;
  if (!shared_->options.setClipboard && !shared_->options.headless)
    shared_->options.setClipboard = [](const std::string& text) {
      return SDL_SetClipboardText(text.c_str()) == 0;
    };
#endif
  share_ = std::make_shared<SharePopup>(shared_);
  social_ = std::make_shared<SocialSdk>(shared_);
  store_ = std::make_shared<StorePopup>(shared_);
}

void DesktopSocial::setTrace(std::function<void(const std::string&)> trace) {
  shared_->trace = std::move(trace);
}

std::string encodeUrlComponent(const std::string& text) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : text) {
    if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

bool isOpenableUrl(const std::string& url) {
  if (url.rfind("https://", 0) != 0 && url.rfind("http://", 0) != 0) return false;
  for (unsigned char c : url)
    if (!std::isalnum(c) &&
        std::string("-._~:/?#[]@!$&'()*+,;=%").find(static_cast<char>(c)) == std::string::npos)
      return false;
  return true;
}

}  // namespace tr::desktop
