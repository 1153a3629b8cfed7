#include "gameserver/embedded_server.hpp"

#include "gameserver/server_instance.hpp"

namespace tr::gameserver {

EmbeddedServer::EmbeddedServer(EmbeddedServerOptions options) {
  ServerSettings settings = defaultSettings();
  settings.databaseUrl =
      options.databaseUrl ? *options.databaseUrl : "sqlite:" + options.databasePath.string();
  settings.host = "127.0.0.1";
  settings.port = 0;
  settings.bankPath = options.bankPath;
  settings.countriesPath = options.countriesPath;
  settings.defaultCountry = options.defaultCountry;
  settings.clock = options.clock;
  settings.locator = options.locator;
  settings.trustForwardedFor = options.trustForwardedFor;
  settings.threads = options.threads;
  settings.workers = options.workers;
  instance_ = std::make_unique<ServerInstance>(settings);
  port_ = instance_->port();
  thread_ = std::thread([this] { instance_->serve(); });
  instance_->waitUntilServing();
}

EmbeddedServer::~EmbeddedServer() { stop(); }

std::string EmbeddedServer::baseUrl() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }

void EmbeddedServer::stop() {
  if (!instance_) return;
  instance_->stop();
  if (thread_.joinable()) thread_.join();
  instance_.reset();
}

}  // namespace tr::gameserver
