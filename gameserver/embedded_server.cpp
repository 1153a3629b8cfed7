#include "gameserver/embedded_server.hpp"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <stdexcept>
#include <system_error>

#include "gameserver/server_instance.hpp"

namespace tr::gameserver {

namespace {

namespace fs = std::filesystem;

// What SQLite says of a file that is not, or no longer, a whole database.
bool saysDamaged(const std::string& message) {
  for (const char* sign :
       {"file is not a database", "database disk image is malformed", "malformed database"})
    if (message.find(sign) != std::string::npos) return true;
  return false;
}

// The database file (and its journals) under "<name>.damaged-<seconds>", kept for whoever wants
// to look; the empty path when it could not be moved.
fs::path moveAside(const fs::path& db) {
  const auto now =
      std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
          .count();
  std::error_code ec;
  for (int n = 0; n < 100; ++n) {
    fs::path target = db;
    target += ".damaged-" + std::to_string(now) + (n ? "-" + std::to_string(n) : "");
    if (fs::exists(fs::symlink_status(target, ec))) continue;
    if (std::rename(db.c_str(), target.c_str()) != 0) return {};
    for (const char* journal : {"-wal", "-shm", "-journal"}) {
      fs::path from = db, to = target;
      from += journal;
      to += journal;
      if (fs::exists(fs::symlink_status(from, ec))) std::rename(from.c_str(), to.c_str());
    }
    return target;
  }
  return {};
}

// A name that is no regular file, or a file that cannot be written, is no database to serve from.
bool unusable(const fs::path& db) {
  std::error_code ec;
  const fs::file_status st = fs::symlink_status(db, ec);
  if (!fs::exists(st)) return false;
  return !fs::is_regular_file(st) || ::access(db.c_str(), R_OK | W_OK) != 0;
}

}  // namespace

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
  // The embedded database is the game's local stand-in: a damaged one is set aside (kept, renamed)
  // and a fresh one started, rather than leave the game without a server.
  const bool ownFile = !options.databaseUrl;
  if (ownFile && unusable(options.databasePath)) setAside_ = moveAside(options.databasePath);
  try {
    instance_ = std::make_unique<ServerInstance>(settings);
  } catch (const std::exception& e) {
    if (!ownFile || !saysDamaged(e.what()) || !setAside_.empty()) throw;
    setAside_ = moveAside(options.databasePath);
    if (setAside_.empty()) throw;
    instance_ = std::make_unique<ServerInstance>(settings);
  }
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
