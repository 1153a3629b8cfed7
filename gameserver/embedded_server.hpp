// The game server running inside the game: its own threads, 127.0.0.1 on a free port and an SQLite
// file in the game's data folder. The game points its server client at baseUrl().
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "gameserver/server_settings.hpp"

namespace tr::gameserver {

class ServerInstance;

struct EmbeddedServerOptions {
  std::filesystem::path databasePath;  // the SQLite file; its folder must exist
  std::filesystem::path bankPath = defaultBankPath();
  std::optional<std::filesystem::path> countriesPath = defaultCountriesPath();
  std::optional<std::string> defaultCountry;
  std::shared_ptr<const Clock> clock;             // the system clock when empty
  std::shared_ptr<const CountryLocator> locator;  // the GeoIP databases when empty
  std::optional<std::string> databaseUrl;         // replaces databasePath (e.g. PostgreSQL in tests)
  bool trustForwardedFor = false;
  int threads = 1;  // I/O threads: a game has one or two connections
  int workers = 4;
};

class EmbeddedServer {
 public:
  // Starts serving before it returns. A database file that SQLite finds damaged, that is no
  // regular file or cannot be written is first moved aside (see setAside()) and a fresh one made.
  // Throws std::runtime_error with a clear message on failure.
  explicit EmbeddedServer(EmbeddedServerOptions options);
  ~EmbeddedServer();  // stops
  EmbeddedServer(const EmbeddedServer&) = delete;
  EmbeddedServer& operator=(const EmbeddedServer&) = delete;

  // "http://127.0.0.1:PORT/": script names are appended to it.
  std::string baseUrl() const;
  int port() const { return port_; }
  bool running() const { return instance_ != nullptr; }
  // Where a damaged database was moved at the start; empty when none was.
  const std::filesystem::path& setAside() const { return setAside_; }
  // Finishes the requests under way, commits what was answered, and closes the database.
  void stop();

 private:
  std::unique_ptr<ServerInstance> instance_;
  std::thread thread_;
  int port_ = 0;
  std::filesystem::path setAside_;
};

}  // namespace tr::gameserver
