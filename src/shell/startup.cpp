#include "shell/startup.hpp"

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <fstream>

#include "platform/runtime.hpp"
#include "shell/constants.hpp"
#include "shell/day.hpp"
#include "shell/network.hpp"
#include "shell/push_record.hpp"
#include "shell/push_record_standin.hpp"
#include "shell/stdreq.hpp"
#include "shell/store.hpp"

namespace tr::shell {

namespace {

// Resident memory of the process in MB (0 when the system does not say).
double residentMb() {
  std::ifstream statm("/proc/self/statm");
  long long sizePages = 0, residentPages = 0;
  if (!(statm >> sizePages >> residentPages)) return 0;
  return static_cast<double>(residentPages) * static_cast<double>(::sysconf(_SC_PAGESIZE)) /
         (1024.0 * 1024.0);
}

LayoutInputs layoutOf(const platform::Runtime& rt) {
  LayoutInputs in;
  in.width = rt.area().actualWidth();
  in.height = rt.area().actualHeight();
  const platform::Insets& safe = rt.device().safeArea;
  in.topInset = safe.top;
  in.leftInset = safe.left;
  in.bottomInset = safe.bottom;
  in.rightInset = safe.right;
  return in;
}

}  // namespace

Shell::Shell(platform::Runtime& runtime, std::shared_ptr<shell::PolledProbe> probe, FreshnessDeps deps)
    : runtime_(runtime), probe_(std::move(probe)), freshness_(std::move(deps)) {}

Shell::~Shell() {
  if (systemListener_) runtime_.system().ignore(systemListener_);
}

std::string memoryReport(double systemMb, double textureMb, std::size_t frameListeners) {
  char buf[160];
  std::snprintf(buf, sizeof buf,
                "System Memory usage: %.2f MB, Texture Memory usage: %.2f MB EFlisteners(%zu)", systemMb,
                textureMb, frameListeners);
  return buf;
}

SoundMap loadSounds(platform::Audio& audio, const std::string& assetsDir, const Dbug& dbug) {
  SoundMap sounds;
  for (const SoundAsset& asset : kSoundAssets) {
    std::string error;
    const std::string path = assetsDir.empty() ? std::string(asset.path) : assetsDir + "/" + asset.path;
    if (auto sound = audio.load(path, &error)) {
      sounds[asset.key] = std::move(sound);
    } else {
      dbug.wwprint(std::string("Sound ") + asset.path + " could not be loaded: " + error, Channel::top);
    }
  }
  return sounds;
}

DesktopPushOptions desktopPushOptions(platform::Runtime& runtime,
                                      std::function<platform::DisplayHandle(const std::string&)> makeLabel,
                                      std::function<void(const std::string&)> trace) {
  return DesktopPushOptions{
      runtime.device().platformName, &runtime.stage(),     &runtime.input(), runtime.area().width,
      runtime.area().height,         std::move(makeLabel), std::move(trace)};
}

std::unique_ptr<Shell> startUp(platform::Runtime& rt, const Settings& settings, StartUpHooks hooks) {
  // 1. No remote-debugging client on this platform.
  // 2. The shared modules; the constants work out the layout and set SQUASH.
  attachRuntime(&rt);
  makeStdoutUnbuffered();
  loadConstants(settings, layoutOf(rt));
  if (hooks.prefetchArtwork) hooks.prefetchArtwork(rt);
  StdReq req = stdReq();
  Globals& g = req.globals;
  // 3. Memory report (the platform reports no texture memory).
  req.dbug.wwprint(memoryReport(residentMb(), 0, rt.frames().count()), Channel::top);
  // 4. No status bar on the desktop.
  // 5. One generator for shuffles, background letters and the recall choice.
  g.rng.seed(static_cast<std::uint32_t>(shell::gmtNow(rt.clock())));
  // 6.
  g.AD_INIT = false;
  // 7. No audio mix mode on the desktop.
  // 8.
  g.Sounds = loadSounds(rt.audio(), rt.files().assetsDir(), req.dbug);
  // 9.
  if (!rt.files().ensureDocumentsDir())
    req.dbug.wwprint("Documents folder " + rt.files().documentsDir() + " could not be made",
                     Channel::settings);
  g.settings = sFuncs::newStore("settings");
  g.timerMemory = sFuncs::newStore("timerMemory");
  g.didComplete = sFuncs::newStore("didComplete");
  // 10. listen, ignore and post work from here on (they go through the attached Runtime).
  // 11.
  if (hooks.registerTextStyles) hooks.registerTextStyles(rt, g);
  // 12. Analytics: initialised only, the game sends it nothing.
  g.analytics = hooks.analytics ? hooks.analytics : std::shared_ptr<AnalyticsClient>(makeDesktopAnalytics());
  g.analytics->init({true, false, settings.analyticsTrackingId, settings.analyticsTrackingId});
  // 13.
  if (hooks.createImageSheetRegistry) hooks.createImageSheetRegistry(rt, g);
  // 14. The resume poll's probe never blocks the event thread, unless a test answers it at once.
  std::shared_ptr<shell::PolledProbe> probe;
  std::function<std::optional<bool>()> probeNetwork;
  if (hooks.isNetwork) {
    probeNetwork = [isNetwork = hooks.isNetwork]() -> std::optional<bool> { return isNetwork(); };
  } else {
    const ProbeTarget target = probeTarget(settings);
    probe = std::make_shared<shell::PolledProbe>(rt.http(), rt.timers(), target.host, target.port, req.dbug);
    probeNetwork = [p = probe.get()] { return p->poll(); };
  }
  FreshnessDeps deps{rt.timers(), rt.clock(), g, hooks.updateServerCheck, std::move(probeNetwork), [&g] {
                       if (g.pushClient) g.pushClient->clearAllNotifications();
                     }};
  auto shell = std::make_unique<Shell>(rt, std::move(probe), std::move(deps));
  shell->freshness().start();
  // 15.
  FreshnessLoop* loop = &shell->freshness();
  shell->systemListener_ =
      rt.system().listen([loop](platform::SystemEventType type) { loop->onSystemEvent(type); });
  // 16.
  g.pushClient = hooks.pushClient ? hooks.pushClient
                                  : std::make_shared<DesktopPushClient>(
                                        rt.timers(), rt.files().documentPath("push_id"),
                                        desktopPushOptions(rt, hooks.pushPromptLabel, hooks.serviceTrace));
  g.pushClient->setAutoRegister(false);
  g.pushClient->init(settings.test ? settings.pushAppIdTest : settings.pushAppIdRelease,
                     settings.pushSenderId, [](const platform::Json&) {});
  g.pushClient->clearAllNotifications();
  // 17.
  g.pushPlayerRecord.reset();
  if (auto pushId = g.settings->sRead("pushID")) {
    const std::string id = storeValueText(*pushId);
    // Without a push service of its own the desktop's stand-in answers, so a stored id never
    // stands for an error on every launch.
    std::optional<PushRecordAnswer> standIn = pushRecordAnswerNamed(settings.pushRecordStandIn);
    if (!standIn && settings.pushApiBaseUrl.empty()) standIn = PushRecordAnswer::subscribed;
    if (!id.empty() && standIn) {
      shell->pushRecordStandIn_ =
          std::make_unique<PushRecordStandIn>(rt.timers(), *standIn, hooks.serviceTrace);
      requestPushPlayerRecord(*shell->pushRecordStandIn_, kPushRecordStandInBase, id, g, req.dbug);
    } else if (!id.empty()) {
      requestPushPlayerRecord(rt.http(), settings.pushApiBaseUrl, id, g, req.dbug);
    }
  }
  // 18. Views are discarded on every scene change by the scene manager itself.
  if (hooks.openLoadingScene) hooks.openLoadingScene(rt);
  return shell;
}

}  // namespace tr::shell
