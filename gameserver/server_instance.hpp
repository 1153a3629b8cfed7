// One running game server: its database, bank, countries, scripts and HTTP front, in that order of
// construction. Used by the executable and by the embedded server.
#pragma once

#include <memory>

#include "gameserver/server_settings.hpp"

namespace tr::gameserver {

class Store;
class PuzzleBank;
class CountryDirectory;
class GameService;
class HttpServer;
class ReminderSender;

class ServerInstance {
 public:
  // Opens everything and binds the address; throws std::runtime_error (or StoreError) with a clear
  // message when something cannot be had.
  explicit ServerInstance(const ServerSettings& settings);
  ~ServerInstance();

  int port() const;
  void serve();  // blocks until stop()
  void waitUntilServing() const;
  void stop();
  // The /metrics listener's port, or -1 when it is off.
  int metricsPort() const;
  int openConnections() const;

 private:
  std::shared_ptr<const Clock> clock_;
  std::unique_ptr<Store> store_;
  std::unique_ptr<PuzzleBank> bank_;
  std::unique_ptr<CountryDirectory> countries_;
  std::unique_ptr<GameService> service_;
  std::unique_ptr<HttpServer> http_;
  std::unique_ptr<ReminderSender> reminders_;
};

}  // namespace tr::gameserver
