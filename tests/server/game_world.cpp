#include "game_world.hpp"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <stdexcept>

#include "local_server.hpp"
#include "scenes/screens/loading_scene.hpp"
#include "shell/constants.hpp"
#include "stand_in_game_scene.hpp"

namespace tr::testing {

namespace {

// The real client, with each request's URL and time-out reported as it is sent.
class ReportingHttp final : public platform::Http {
 public:
  ReportingHttp(std::function<void(const std::string&, double)> report)
      : inner_(platform::makeHttp()), report_(std::move(report)) {}
  platform::RequestId request(const std::string& method, const std::string& url, double timeoutMs,
                              std::function<void(const platform::HttpResult&)> onComplete) override {
    report_(method + " " + url, timeoutMs);
    return inner_->request(method, url, timeoutMs, std::move(onComplete));
  }
  void cancel(platform::RequestId id) override { inner_->cancel(id); }
  void poll() override { inner_->poll(); }
  std::size_t inFlight() const override { return inner_->inFlight(); }

 private:
  std::unique_ptr<platform::Http> inner_;
  std::function<void(const std::string&, double)> report_;
};

std::string makeTempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "tessarune-server-XXXXXX").string();
  if (!::mkdtemp(pattern.data())) throw std::runtime_error("no temporary folder");
  return pattern;
}

void walkTexts(const platform::DisplayObject& obj,
               const std::function<void(const platform::DisplayObject&)>& fn) {
  if (obj.textContent()) {
    if (obj.isShownInTree()) fn(obj);
    return;
  }
  if (auto* g = dynamic_cast<const platform::Group*>(&obj))
    for (const auto& child : g->children()) walkTexts(*child, fn);
}

}  // namespace

std::string puzzleJson(std::int64_t id, const std::string& letters) {
  return R"({"status":1,"id":)" + std::to_string(id) + R"(,"anagram":")" + letters +
         R"(","s1":"ANGLERS","d1":"(NOUN) PEOPLE WHO FISH","s2":"LARGENS","d2":"(VERB) MAKES LARGER",)"
         R"("hint":"THEY CAST LINES","difficulty":"EASY"})";
}

platform::Json puzzleRecord(std::int64_t id) { return platform::Json::parse(puzzleJson(id)); }

shell::Puzzle heldPuzzle(std::int64_t id) { return shell::readPuzzle(puzzleRecord(id)).value(); }

GameWorld::GameWorld(WorldOptions options)
    : documentsDir_(makeTempDir()), registerScenes_(std::move(options.registerScenes)) {
  settings_.test = true;
  settings_.serverBaseUrl = server_.baseUrl();
  settings_.probeHost = "127.0.0.1";
  settings_.probePort = options.offline ? closedPort() : server_.port();

  platform::RuntimeOptions ro;
  ro.clock = platform::Clock::makeVirtual(kLaunchEpoch);
  ro.area = options.area;
  ro.device.identifier = "device-1";
  ro.device.platformName = options.platformName;
  ro.device.utcOffsetSeconds = options.utcOffsetSeconds;
  ro.documentsDir = documentsDir_ + "/docs";
  ro.assetsDir = TESSARUNE_ASSET_DIR;
  ro.renderEveryFrame = false;
  const std::string base = server_.baseUrl();
  auto http = std::make_unique<ReportingHttp>([this, base](const std::string& request, double timeoutMs) {
    if (request.rfind(std::string(platform::kConnectOnly) + " ", 0) == 0) {
      ++probes_;  // the network probe, not a request of the game server's
      return;
    }
    std::string line = request;
    if (auto at = line.find(base); at != std::string::npos) line.erase(at, base.size());
    note(line + " " + std::to_string(std::lround(timeoutMs)));
  });
  rt_ = platform::makeHeadlessRuntime(std::move(ro), std::move(http));
  rt_->scenes().onChange = [this](const std::string& what, const std::string& name) {
    note(what + " " + name);
  };
  game_ = std::make_unique<app::Game>(*rt_, settings_,
                                      [this](const std::string& line) { debugLines_.push_back(line); });
}

GameWorld::~GameWorld() {
  game_->stop();
  rt_.reset();  // the scenes go while the game's parts they use are still there
  game_.reset();
  std::error_code ec;
  std::filesystem::remove_all(documentsDir_, ec);
}

void GameWorld::launch() {
  app::GameServices services;
  services.push = std::make_shared<shell::DesktopPushClient>(rt_->timers(), documentsDir_ + "/push_id");
  game_->start(std::move(services));
  if (registerScenes_) registerScenes_(ctx());
  server::registerStandInGameScene(ctx());
  game_->openLoadingScene();
  noteNewTexts();
}

void GameWorld::settle() {
  if (!rt_->settle(10000)) throw std::runtime_error("requests still in flight after 10 s");
}

void GameWorld::runUntil(double untilMs) {
  settle();
  noteNewTexts();
  int stepsInPlace = 0;
  while (nowMs() < untilMs) {
    const auto next = rt_->timers().nextDueMs();
    const double to = next && *next < untilMs ? std::max(*next, nowMs()) : untilMs;
    if (to <= nowMs() && ++stepsInPlace > 1000) throw std::runtime_error("timers keep time from moving");
    rt_->advance(to - nowMs());
    settle();
    noteNewTexts();
    if (to >= untilMs) break;
  }
}

std::vector<std::string> GameWorld::logSince(std::size_t from) const {
  return {log_.begin() + static_cast<std::ptrdiff_t>(std::min(from, log_.size())), log_.end()};
}

std::vector<std::string> GameWorld::visibleTexts() const {
  std::vector<std::string> out;
  walkTexts(rt_->stage(), [&](const platform::DisplayObject& obj) { out.push_back(*obj.textContent()); });
  return out;
}

void GameWorld::note(const std::string& what) {
  log_.push_back(std::to_string(std::lround(rt_->clock().processMs())) + " " + what);
}

void GameWorld::noteNewTexts() {
  walkTexts(rt_->stage(), [&](const platform::DisplayObject& obj) {
    auto self = obj.shared_from_this();
    for (const auto& seen : seenTexts_)
      if (seen.lock() == self) return;
    seenTexts_.push_back(self);
    note("text " + *obj.textContent());
  });
}

}  // namespace tr::testing
