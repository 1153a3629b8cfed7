#include "gameserver/server_settings.hpp"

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
         "  --write-rate N          writes a minute per address, 0 for no limit (1200)\n";
}

std::string versionText() { return std::string("tessarune-server ") + TESSARUNE_VERSION + "\n"; }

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
  if (args[0] != "serve") return fail("unknown command: " + args[0]);
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::string& flag = args[i];
    if (flag == "--help") {
      out.action = CommandLine::Action::kHelp;
      return out;
    }
    if (flag == "--trust-forwarded-for") {
      out.settings.trustForwardedFor = true;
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
      auto start = parseClockSetting(value);
      if (!start) return fail("--clock: not a time: " + value);
      out.settings.clockStartEpochSeconds = start;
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
    } else if (flag == "--new-device-rate" || flag == "--write-rate") {
      auto n = parseWholeNumber(value);
      if (!n || *n < 0 || *n > 100000000) return fail(flag + " wants 0 to 100000000 a minute");
      (flag == "--write-rate" ? out.settings.writesPerMinute : out.settings.newDevicesPerMinute) =
          static_cast<double>(*n);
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
  if (out.settings.databaseUrl.empty()) return fail("--db is required");
  out.action = CommandLine::Action::kServe;
  return out;
}

}  // namespace tr::gameserver
