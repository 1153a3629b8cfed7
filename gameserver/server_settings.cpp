#include "gameserver/server_settings.hpp"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <stdexcept>

#include "gameserver/params.hpp"

#ifndef TESSARUNE_GAMESERVER_BANK
#define TESSARUNE_GAMESERVER_BANK "gameserver/data/puzzle_bank.jsonl"
#endif
#ifndef TESSARUNE_GAMESERVER_COUNTRIES
#define TESSARUNE_GAMESERVER_COUNTRIES "assets/countries.tsv"
#endif
#ifndef TESSARUNE_VERSION
#define TESSARUNE_VERSION "0"
#endif
#ifndef TESSARUNE_COMMIT
#define TESSARUNE_COMMIT "unknown"
#endif

namespace tr::gameserver {

std::filesystem::path defaultBankPath() { return TESSARUNE_GAMESERVER_BANK; }
std::filesystem::path defaultCountriesPath() { return TESSARUNE_GAMESERVER_COUNTRIES; }

ServerSettings defaultSettings() {
  ServerSettings settings;
  settings.bankPath = defaultBankPath();
  settings.countriesPath = defaultCountriesPath();
  return settings;
}

std::string usageText() {
  return "usage: tessarune-server serve --listen HOST:PORT --db URL [options]\n"
         "       tessarune-server day [DATE] --db URL [--clock TIME]\n"
         "       tessarune-server migrate [--status] --db URL\n"
         "       tessarune-server backup PATH --db sqlite:PATH\n"
         "       tessarune-server push-standin --listen HOST:PORT [--key-file PATH] [--record PATH]\n"
         "       tessarune-server --help | --version\n"
         "\n"
         "  --listen HOST:PORT      address to serve on (port 0 picks a free one), default 127.0.0.1:8080\n"
         "  --db URL                sqlite:PATH or postgresql://USER@HOST/NAME\n"
         "  --bank PATH             puzzle bank, default " TESSARUNE_GAMESERVER_BANK
         "\n"
         "  --countries PATH        country names (iso<TAB>NAME), default " TESSARUNE_GAMESERVER_COUNTRIES
         "\n"
         "  --geoip PATH            GeoIP country database (IPv4), default /usr/share/GeoIP/GeoIP.dat\n"
         "  --geoip6 PATH           GeoIP country database (IPv6), default /usr/share/GeoIP/GeoIPv6.dat\n"
         "  --default-country ISO   country for addresses the database cannot place (else XX)\n"
         "  --clock TIME            run the server clock from TIME (2026-07-15T23:59:50Z or epoch seconds)\n"
         "  --threads N             HTTP I/O threads (default: one per core, at most 16)\n"
         "  --workers N             threads for requests that wait on the database (default 128)\n"
         "  --max-connections N     open connections at most; more are answered 503 (default 50000)\n"
         "  --db-readers N          database read connections at most; reads queue for one (PostgreSQL 10)\n"
         "  --trust-forwarded-for   take the client address from X-Forwarded-For set by a local proxy\n"
         "  --completion-grace S    a completion for the day just ended counts S seconds after midnight "
         "(900)\n"
         "  --new-device-rate N     new devices a minute per address, 0 for no limit (300)\n"
         "  --write-rate N          writes a minute per address, 0 for no limit (1200)\n"
         "  --read-rate N           requests that need the database a minute per address, 0 for no\n"
         "                          limit (2400)\n"
         "  --max-connections-per-address N  open connections per address, 0 for no cap (1000)\n"
         "  --push-url URL          push service base URL; reminders are sent only when it is set\n"
         "  --push-key-file PATH    file holding the push service's API key (else $TESSARUNE_PUSH_API_KEY)\n"
         "  --reminder-time HH:MM   local time of the reminder, default 09:00, plus the device's MINUTES\n"
         "  --reminder-text TEXT    the reminder, default \"A NEW ANAGRAM IS WAITING\"\n"
         "  --push-batch N          notifications per request to the push service, default 500\n"
         "  --push-rate N           notifications per second at most, default 1000\n"
         "  --push-timeout MS       time-out of one push request, default 10000\n"
         "  --metrics-listen [HOST:]PORT  serve /metrics there (loopback unless HOST is given); default off\n"
         "  --access-log PATH       append a line per game request (time, address, script, status, seconds)\n"
         "  --web DIR               serve the browser build in DIR on the same address as the API\n"
         "\n"
         "day: the day's puzzle and figures (DATE: 2026-07-15 or epoch seconds; default today)\n"
         "migrate: apply the pending schema migrations (serve does too); --status lists them\n"
         "backup: an online copy of a SQLite database at PATH, mode 0600 (PostgreSQL: use pg_dump)\n"
         "push-standin: a stand-in push service that records the notifications it is sent\n";
}

std::string versionText() {
  return std::string("tessarune-server ") + TESSARUNE_VERSION + " (commit " + TESSARUNE_COMMIT + ")\n";
}

CommandLine parseCommandLine(const std::vector<std::string>& args) {
  CommandLine out;
  out.settings = defaultSettings();
  auto fail = [&](std::string message) {
    out.action = CommandLine::Action::kError;
    out.error = std::move(message);
    return out;
  };
  if (args.empty()) return fail("no command given");
  if (args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
    out.action = CommandLine::Action::kHelp;
    return out;
  }
  if (args[0] == "--version") {
    out.action = CommandLine::Action::kVersion;
    return out;
  }
  const std::string& command = args[0];
  if (command != "serve" && command != "day" && command != "push-standin" && command != "migrate" &&
      command != "backup")
    return fail("unknown command: " + command);
  std::size_t firstFlag = 1;
  if (command == "backup") {
    if (args.size() < 2 || args[1].rfind("--", 0) == 0 || args[1].empty()) return fail("backup wants a PATH");
    out.backupPath = args[1];
    firstFlag = 2;
  }
  if (command == "day" && args.size() > 1 && args[1].rfind("--", 0) != 0) {
    const auto moment = parseMoment(args[1]);
    if (!moment.epochSeconds) return fail("day: " + moment.error);
    out.dayId = dayIdOf(*moment.epochSeconds);
    firstFlag = 2;
  }
  for (std::size_t i = firstFlag; i < args.size(); ++i) {
    const std::string& flag = args[i];
    if (flag == "--help") {
      out.action = CommandLine::Action::kHelp;
      return out;
    }
    if (flag == "--trust-forwarded-for") {
      out.settings.trustForwardedFor = true;
      continue;
    }
    if (flag == "--status" && command == "migrate") {
      out.migrateStatusOnly = true;
      continue;
    }
    if (i + 1 >= args.size()) return fail(flag + " needs a value");
    const std::string& value = args[++i];
    if (flag == "--listen") {
      const auto colon = value.rfind(':');
      if (colon == std::string::npos || colon == 0) return fail("--listen wants HOST:PORT");
      auto port = parseWholeNumber(value.substr(colon + 1));
      if (!port || *port < 0 || *port > 65535) return fail("--listen: bad port in " + value);
      out.settings.host = value.substr(0, colon);
      if (out.settings.host.size() > 2 && out.settings.host.front() == '[' &&
          out.settings.host.back() == ']') {
        out.settings.host = out.settings.host.substr(1, out.settings.host.size() - 2);
      }
      out.settings.port = static_cast<int>(*port);
    } else if (flag == "--web") {
      out.settings.webDir = value;
    } else if (flag == "--db") {
      out.settings.databaseUrl = value;
    } else if (flag == "--bank") {
      out.settings.bankPath = value;
    } else if (flag == "--countries") {
      out.settings.countriesPath = value;
    } else if (flag == "--geoip") {
      out.settings.geoIpV4Path = value;
    } else if (flag == "--geoip6") {
      out.settings.geoIpV6Path = value;
    } else if (flag == "--default-country") {
      if (value.size() != 2) return fail("--default-country wants a two-letter code");
      out.settings.defaultCountry = value;
    } else if (flag == "--clock") {
      const auto start = parseMoment(value);
      if (!start.epochSeconds) return fail("--clock: " + start.error);
      out.settings.clockStartEpochSeconds = start.epochSeconds;
    } else if (flag == "--push-url") {
      if (value.rfind("http://", 0) != 0 && value.rfind("https://", 0) != 0)
        return fail("--push-url wants an http:// or https:// URL");
      out.settings.reminders.pushUrl = value;
    } else if (flag == "--push-key-file" || flag == "--key-file") {
      out.settings.pushKeyFile = value;
      out.standinKeyFile = value;
    } else if (flag == "--reminder-time") {
      int h = -1, m = -1;
      char extra = 0;
      if (value.size() != 5 || std::sscanf(value.c_str(), "%2d:%2d%c", &h, &m, &extra) != 2 || h < 0 ||
          h > 23 || m < 0 || m > 59)
        return fail("--reminder-time wants HH:MM");
      out.settings.reminders.localSecondOfDay = h * 3600 + m * 60;
    } else if (flag == "--reminder-text") {
      if (value.empty() || value.size() > 200) return fail("--reminder-text wants 1 to 200 characters");
      out.settings.reminders.text = value;
    } else if (flag == "--push-batch" || flag == "--push-rate" || flag == "--push-timeout") {
      auto n = parseWholeNumber(value);
      const std::int64_t most = flag == "--push-batch" ? 10000 : flag == "--push-rate" ? 1000000 : 600000;
      if (!n || *n < 1 || *n > most) return fail(flag + " wants 1 to " + std::to_string(most));
      int& target = flag == "--push-batch"  ? out.settings.reminders.batchSize
                    : flag == "--push-rate" ? out.settings.reminders.ratePerSecond
                                            : out.settings.reminders.timeoutMs;
      target = static_cast<int>(*n);
    } else if (flag == "--metrics-listen") {
      const auto colon = value.rfind(':');
      const std::string portText = colon == std::string::npos ? value : value.substr(colon + 1);
      auto port = parseWholeNumber(portText);
      if (!port || *port < 0 || *port > 65535) return fail("--metrics-listen wants [HOST:]PORT");
      if (colon != std::string::npos && colon > 0) {
        std::string host = value.substr(0, colon);
        if (host.size() > 2 && host.front() == '[' && host.back() == ']')
          host = host.substr(1, host.size() - 2);
        out.settings.metricsHost = host;
      }
      out.settings.metricsPort = static_cast<int>(*port);
    } else if (flag == "--access-log") {
      if (value.empty()) return fail("--access-log wants a PATH");
      out.settings.accessLogPath = value;
    } else if (flag == "--record") {
      out.standin.recordPath = value;
    } else if (flag == "--threads") {
      auto n = parseWholeNumber(value);
      if (!n || *n < 1 || *n > 256) return fail("--threads wants 1 to 256");
      out.settings.threads = static_cast<int>(*n);
    } else if (flag == "--workers") {
      auto n = parseWholeNumber(value);
      if (!n || *n < 1 || *n > 4096) return fail("--workers wants 1 to 4096");
      out.settings.workers = static_cast<int>(*n);
    } else if (flag == "--completion-grace") {
      auto n = parseWholeNumber(value);
      if (!n || *n < 0 || *n > 43200) return fail("--completion-grace wants 0 to 43200 seconds");
      out.settings.completionGraceSeconds = *n;
    } else if (flag == "--new-device-rate" || flag == "--write-rate" || flag == "--read-rate") {
      auto n = parseWholeNumber(value);
      if (!n || *n < 0 || *n > 100000000) return fail(flag + " wants 0 to 100000000 a minute");
      (flag == "--write-rate"  ? out.settings.writesPerMinute
       : flag == "--read-rate" ? out.settings.readsPerMinute
                               : out.settings.newDevicesPerMinute) = static_cast<double>(*n);
    } else if (flag == "--max-connections-per-address") {
      auto n = parseWholeNumber(value);
      if (!n || *n < 0 || *n > 1000000) return fail(flag + " wants 0 to 1000000");
      out.settings.maxConnectionsPerAddress = static_cast<int>(*n);
    } else if (flag == "--db-readers") {
      auto n = parseWholeNumber(value);
      if (!n || *n < 1 || *n > 1000) return fail("--db-readers wants 1 to 1000");
      out.settings.readConnections = static_cast<int>(*n);
    } else if (flag == "--max-connections") {
      auto n = parseWholeNumber(value);
      if (!n || *n < 1 || *n > 1000000) return fail("--max-connections wants 1 to 1000000");
      out.settings.maxConnections = static_cast<int>(*n);
    } else {
      return fail("unknown option: " + flag);
    }
  }
  if (command == "push-standin") {
    out.standin.host = out.settings.host;
    out.standin.port = out.settings.port;
    out.action = CommandLine::Action::kPushStandin;
    return out;
  }
  if (out.settings.databaseUrl.empty()) return fail("--db is required");
  if (command == "backup" && out.settings.databaseUrl.rfind("sqlite:", 0) != 0)
    return fail("backup copies a SQLite database; for PostgreSQL use pg_dump (see the README)");
  out.action = command == "day"       ? CommandLine::Action::kDay
               : command == "migrate" ? CommandLine::Action::kMigrate
               : command == "backup"  ? CommandLine::Action::kBackup
                                      : CommandLine::Action::kServe;
  return out;
}

std::string readPushApiKey(const std::optional<std::filesystem::path>& keyFile) {
  std::string key;
  if (keyFile) {
    std::ifstream in(*keyFile);
    if (!in) throw std::runtime_error("cannot read the push API key file " + keyFile->string());
    std::getline(in, key);
  } else if (const char* env = std::getenv("TESSARUNE_PUSH_API_KEY")) {
    key = env;
  }
  const auto first = key.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return {};
  const auto last = key.find_last_not_of(" \t\r\n");
  return key.substr(first, last - first + 1);
}

}  // namespace tr::gameserver
