#include "gameserver/server_instance.hpp"

#include "gameserver/game_service.hpp"
#include "gameserver/http_server.hpp"
#include "gameserver/metrics.hpp"
#include "gameserver/reminders.hpp"
#include "gameserver/static_files.hpp"

namespace tr::gameserver {

ServerInstance::ServerInstance(const ServerSettings& settings) {
  if (settings.clock) {
    clock_ = settings.clock;
  } else if (settings.clockStartEpochSeconds) {
    clock_ = std::make_shared<OffsetClock>(*settings.clockStartEpochSeconds);
  } else {
    clock_ = std::make_shared<SystemClock>();
  }
  bank_ = std::make_unique<PuzzleBank>(PuzzleBank::load(settings.bankPath));
  std::shared_ptr<const CountryLocator> locator = settings.locator;
  if (!locator) locator = GeoIpLocator::open(settings.geoIpV4Path, settings.geoIpV6Path);
  std::optional<std::filesystem::path> countriesPath;
  std::error_code ec;
  if (settings.countriesPath && std::filesystem::exists(*settings.countriesPath, ec)) {
    countriesPath = settings.countriesPath;
  }
  countries_ = std::make_unique<CountryDirectory>(locator, countriesPath, settings.defaultCountry);
  store_ = openStore(settings.databaseUrl, settings.readConnections);
  ServiceLimits limits;
  limits.completionGraceSeconds = settings.completionGraceSeconds;
  limits.newDevicesPerMinute = settings.newDevicesPerMinute;
  limits.writesPerMinute = settings.writesPerMinute;
  limits.log = settings.log;
  service_ = std::make_unique<GameService>(*store_, *clock_, *bank_, *countries_, std::move(limits));
  service_->prepareToday();
  HttpOptions http;
  http.host = settings.host;
  http.port = settings.port;
  http.threads = settings.threads;
  http.workers = settings.workers;
  http.maxConnections = settings.maxConnections;
  http.trustForwardedFor = settings.trustForwardedFor;
  http.maxConnectionsPerAddress = settings.maxConnectionsPerAddress;
  http.readsPerMinute = settings.readsPerMinute;
  http.clock = clock_;
  http.metricsHost = settings.metricsHost;
  http.metricsPort = settings.metricsPort;
  http.metricsText = [] { return metrics().render(); };
  if (settings.webDir) http.web = StaticFiles::load(*settings.webDir, settings.log);
  http_ = std::make_unique<HttpServer>(*service_, http);
  http_->bind();
  if (!settings.reminders.pushUrl.empty()) {
    ReminderSettings reminders = settings.reminders;
    reminders.apiKey = readPushApiKey(settings.pushKeyFile);
    reminders_ = std::make_unique<ReminderSender>(settings.databaseUrl, *clock_, reminders);
    reminders_->start();
  }
}

ServerInstance::~ServerInstance() {
  if (reminders_) reminders_->stop();
  reminders_.reset();
  // The HTTP front goes first, so no request reaches a closed store.
  if (http_) http_->stop();
  http_.reset();
  service_.reset();
  store_.reset();
}

int ServerInstance::port() const { return http_->port(); }
void ServerInstance::serve() { http_->serve(); }
void ServerInstance::waitUntilServing() const { http_->waitUntilServing(); }
void ServerInstance::stop() { http_->stop(); }
int ServerInstance::metricsPort() const { return http_->metricsPort(); }
int ServerInstance::openConnections() const { return http_->openConnections(); }

}  // namespace tr::gameserver
