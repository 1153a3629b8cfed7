#include "shell/startup.hpp"

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <fstream>

#include "platform/runtime.hpp"
#include "shell/day.hpp"
#include "shell/network.hpp"
#include "shell/push_record.hpp"
#include "shell/push_record_standin.hpp"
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

}  // namespace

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

std::string memoryReport(double systemMb, double textureMb, std::size_t frameListeners) {
  char buf[160];
  std::snprintf(buf, sizeof buf,
                "System Memory usage: %.2f MB, Texture Memory usage: %.2f MB EFlisteners(%zu)", systemMb,
                textureMb, frameListeners);
  return buf;
}

void logMemoryReport(platform::Runtime& runtime, const Dbug& dbug) {
  dbug.wwprint(memoryReport(residentMb(), 0, runtime.frames().count()), Channel::top);
}

namespace {

SoundLoading::Loaded loadSoundFiles(platform::Audio& audio, const std::string& assetsDir) {
  SoundLoading::Loaded loaded;
  for (const SoundAsset& asset : kSoundAssets) {
    std::string error;
    const std::string path = assetsDir.empty() ? std::string(asset.path) : assetsDir + "/" + asset.path;
    if (auto sound = audio.load(path, &error))
      loaded.sounds.set(asset.id, std::move(sound));
    else
      loaded.problems.push_back(std::string("Sound ") + asset.path + " could not be loaded: " + error);
  }
  return loaded;
}

}  // namespace

#ifdef __EMSCRIPTEN__
constexpr auto kSoundPolicy = std::launch::deferred;  // a page without threads loads them at take
#else
constexpr auto kSoundPolicy = std::launch::async;
#endif

SoundLoading::SoundLoading(platform::Audio& audio, std::string assetsDir)
    : loading_(std::async(kSoundPolicy,
                          [&audio, dir = std::move(assetsDir)] { return loadSoundFiles(audio, dir); })) {}

SoundSet SoundLoading::take(const Dbug& dbug) {
  Loaded loaded = loading_.get();
  for (const std::string& problem : loaded.problems) dbug.wwprint(problem, Channel::top);
  return std::move(loaded.sounds);
}

void openPlayerStores(Globals& g, platform::Runtime& rt, const Dbug& dbug) {
  if (!rt.files().ensureDocumentsDir())
    dbug.wwprint("Documents folder " + rt.files().documentsDir() + " could not be made", Channel::settings);
  Store::Context where;
  where.documentsDir = rt.files().documentsDir();
  where.clock = &rt.clock();
  where.dbug = &dbug;
  g.settingsStore = sFuncs::newStore("settings", where);
  g.timerMemory = sFuncs::newStore("timerMemory", where);
  g.didComplete = sFuncs::newStore("didComplete", where);
}

void startAnalytics(AnalyticsClient& analytics, const Settings& settings) {
  analytics.init({true, false, settings.analyticsTrackingId, settings.analyticsTrackingId});
}

DesktopPushOptions desktopPushOptions(platform::Runtime& runtime,
                                      std::function<platform::DisplayHandle(const std::string&)> makeLabel,
                                      std::function<void(const std::string&)> trace) {
  return DesktopPushOptions{
      runtime.device().platformName, &runtime.stage(),     &runtime.input(), runtime.area().width,
      runtime.area().height,         std::move(makeLabel), std::move(trace)};
}

std::shared_ptr<DesktopPushClient> makeDesktopPushClient(
    platform::Runtime& runtime, std::function<platform::DisplayHandle(const std::string&)> makeLabel,
    std::function<void(const std::string&)> trace) {
  return std::make_shared<DesktopPushClient>(
      runtime.timers(), runtime.files().documentPath("push_id"),
      desktopPushOptions(runtime, std::move(makeLabel), std::move(trace)));
}

void startPushClient(PushClient& push, const Settings& settings) {
  push.setAutoRegister(false);
  push.init(settings.test ? settings.pushAppIdTest : settings.pushAppIdRelease, settings.pushSenderId,
            [](const platform::Json&) {});
  push.clearAllNotifications();
}

std::unique_ptr<platform::Http> fetchPushPlayerRecord(platform::Runtime& rt, const Settings& settings,
                                                      Globals& g, const Dbug& dbug,
                                                      std::function<void(const std::string&)> trace) {
  g.pushPlayerRecord.reset();
  if (!g.settingsStore) return nullptr;
  const auto pushId = g.settingsStore->sRead("pushID");
  if (!pushId) return nullptr;
  const std::string id = storeValueText(*pushId);
  if (id.empty()) return nullptr;
  std::optional<PushRecordAnswer> standIn = pushRecordAnswerNamed(settings.pushRecordStandIn);
  if (!standIn && settings.pushApiBaseUrl.empty()) standIn = PushRecordAnswer::subscribed;
  if (!standIn) {
    requestPushPlayerRecord(rt.http(), settings.pushApiBaseUrl, id, g, dbug);
    return nullptr;
  }
  auto answering = std::make_unique<PushRecordStandIn>(rt.timers(), *standIn, std::move(trace));
  requestPushPlayerRecord(*answering, kPushRecordStandInBase, id, g, dbug);
  return answering;
}

Freshness::Freshness(platform::Runtime& rt, const Settings& settings, Globals& g, const Dbug& dbug,
                     std::function<bool()> updateServerCheck, std::function<bool()> isNetwork)
    : runtime_(rt) {
  std::function<std::optional<bool>()> probeNetwork;
  if (isNetwork) {
    probeNetwork = [isNetwork = std::move(isNetwork)]() -> std::optional<bool> { return isNetwork(); };
  } else {
    const ProbeTarget target = probeTarget(settings);
    probe_ = std::make_shared<PolledProbe>(rt.http(), rt.timers(), target.host, target.port, dbug);
    probeNetwork = [p = probe_.get()] { return p->poll(); };
  }
  loop_ = std::make_unique<FreshnessLoop>(
      FreshnessDeps{rt.timers(), rt.clock(), g, std::move(updateServerCheck), std::move(probeNetwork), [&g] {
                      if (g.pushClient) g.pushClient->clearAllNotifications();
                    }});
  loop_->start();
  systemListener_ =
      rt.system().listen([loop = loop_.get()](platform::SystemEventType type) { loop->onSystemEvent(type); });
}

Freshness::~Freshness() {
  if (systemListener_) runtime_.system().ignore(systemListener_);
}

}  // namespace tr::shell
