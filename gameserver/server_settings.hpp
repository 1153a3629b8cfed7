// Everything a running game server is set up with, and the command line that fills it in.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "gameserver/clock.hpp"
#include "gameserver/countries.hpp"
#include "gameserver/push_standin.hpp"
#include "gameserver/reminders.hpp"

namespace tr::gameserver {

struct ServerSettings {
  std::string databaseUrl;  // "sqlite:PATH" or "postgresql://..."
  std::string host = "127.0.0.1";
  int port = 8080;  // 0 picks a free port
  std::filesystem::path bankPath;
  std::optional<std::filesystem::path> countriesPath;  // used when the file exists
  std::filesystem::path geoIpV4Path = "/usr/share/GeoIP/GeoIP.dat";
  std::filesystem::path geoIpV6Path = "/usr/share/GeoIP/GeoIPv6.dat";
  std::optional<std::string> defaultCountry;           // where unplaceable addresses count; "XX" when unset
  std::optional<std::int64_t> clockStartEpochSeconds;  // run the clock from this moment
  int threads = 0;                                     // HTTP I/O threads; 0: one per core, at most 16
  int workers = 0;             // threads for requests that wait on the database; 0: 128
  int maxConnections = 50000;  // fitted to the process's file limit
  int readConnections = 0;     // database read connections at most; 0: 10 on PostgreSQL, 64 on SQLite
  bool trustForwardedFor = false;
  std::int64_t completionGraceSeconds = 900;  // after midnight, for the day just ended
  double newDevicesPerMinute = 300;           // per client address; 0 is no limit
  double writesPerMinute = 1200;              // per client address; 0 is no limit
  double readsPerMinute = 2400;               // requests that need the database, per address; 0: none
  int maxConnectionsPerAddress = 1000;        // open connections per client address; 0 is no cap
  // Reminders go out only with reminders.pushUrl set; the API key comes from pushKeyFile or else the
  // environment's TESSARUNE_PUSH_API_KEY, never from the command line.
  ReminderSettings reminders;
  std::optional<std::filesystem::path> pushKeyFile;
  // The /metrics listener: off unless a port is given (0 picks a free one).
  std::string metricsHost = "127.0.0.1";
  int metricsPort = -1;
  // One line per answered game request appended there (`--access-log`); off when unset.
  std::optional<std::filesystem::path> accessLogPath;
  std::optional<std::filesystem::path> webDir;  // the browser build, served beside the API

  // Set from code only (tests, embedding): these replace the defaults built from the fields above.
  std::shared_ptr<const Clock> clock;
  std::shared_ptr<const CountryLocator> locator;
  std::function<void(const std::string&)> log;  // storage failures; standard error when empty
};

std::filesystem::path defaultBankPath();
std::filesystem::path defaultCountriesPath();
ServerSettings defaultSettings();

struct CommandLine {
  enum class Action {
    kServe,
    kHelp,
    kVersion,
    kError,
    kDay,
    kPushStandin,
    kMigrate,
    kBackup
  } action = Action::kError;
  ServerSettings settings;
  std::string error;
  std::optional<std::int64_t> dayId;  // "day [DATE]": the day asked for, today when absent
  PushStandinOptions standin;         // "push-standin"
  std::optional<std::filesystem::path> standinKeyFile;
  bool migrateStatusOnly = false;    // "migrate --status"
  std::filesystem::path backupPath;  // "backup PATH"
};

// argv without the program name: "serve --listen HOST:PORT --db URL [options]", "day [DATE] --db URL",
// "push-standin --listen HOST:PORT [options]", "migrate [--status] --db URL", "backup PATH --db URL",
// "--help", "--version".
CommandLine parseCommandLine(const std::vector<std::string>& args);
std::string usageText();
std::string versionText();

// The first line of a key file (or TESSARUNE_PUSH_API_KEY when no file is named), trimmed. Throws
// std::runtime_error when a named file cannot be read.
std::string readPushApiKey(const std::optional<std::filesystem::path>& keyFile);

}  // namespace tr::gameserver
