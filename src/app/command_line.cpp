#include "app/command_line.hpp"

#include <algorithm>
#include <charconv>
#include <set>
#include <sstream>
#include <vector>

#include "app/build_info.hpp"
#include "app/iso_time.hpp"
#include "shell/config.hpp"

namespace tr::app {
namespace {

bool parseInt(const std::string& s, int& out) {
  const char* end = s.data() + s.size();
  auto [p, ec] = std::from_chars(s.data(), end, out);
  return ec == std::errc() && p == end;
}

bool parseDouble(const std::string& s, double& out) {
  if (s.empty()) return false;
  std::istringstream in(s);
  in >> out;
  return !in.fail() && in.eof();
}

std::vector<std::string> split(const std::string& s, char sep) {
  std::vector<std::string> parts;
  std::string cur;
  for (char c : s) {
    if (c == sep) {
      parts.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  parts.push_back(cur);
  return parts;
}

// A code is a short run of letters, digits, '-' or '_' (error codes are numbers on every network).
bool isAdvertCode(const std::string& code) {
  if (code.empty() || code.size() > 32) return false;
  return std::all_of(code.begin(), code.end(), [](char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '-' || c == '_';
  });
}

bool parseAdverts(const std::string& v, AppOptions& o) {
  if (v == "on" || v == "off") {
    o.adverts = v == "on" ? AppOptions::Adverts::on : AppOptions::Adverts::off;
    o.advertFailCodes.clear();
    return true;
  }
  const std::string prefix = "fail:";
  if (v.rfind(prefix, 0) != 0) return false;
  auto codes = split(v.substr(prefix.size()), ',');
  if (!std::all_of(codes.begin(), codes.end(), isAdvertCode)) return false;
  o.adverts = AppOptions::Adverts::fail;
  o.advertFailCodes = std::move(codes);
  return true;
}

// The options that take no value: "--help=yes" is an error, not a silent yes.
const std::set<std::string> kFlags = {"--help",     "--version",     "--headless",
                                      "--software", "--accelerated", "--test"};

}  // namespace

std::optional<long long> parseUtcOffset(const std::string& text) {
  if (text.empty()) return std::nullopt;
  std::size_t i = 0;
  int sign = 1;
  if (text[0] == '+' || text[0] == '-') {
    sign = text[0] == '-' ? -1 : 1;
    i = 1;
  }
  const std::vector<std::string> parts = split(text.substr(i), ':');
  int hours = 0, mins = 0;
  if (parts.size() > 2 || parts[0].empty() || parts[0].size() > 2 || !parseInt(parts[0], hours))
    return std::nullopt;
  if (parts.size() == 2 && (parts[1].size() != 2 || !parseInt(parts[1], mins) || mins > 59))
    return std::nullopt;
  const long long seconds = sign * (hours * 3600LL + mins * 60LL);
  if (seconds < -12 * 3600 || seconds > 14 * 3600) return std::nullopt;
  return seconds;
}

std::string versionText() {
  using namespace shell::config;
  return std::string(kAppName) + " " + std::string(kAppVersion) + " (" + std::string(kAppMode) + ", commit " +
         TESSARUNE_GIT_COMMIT + ")";
}

std::string usageText() {
  return "usage: tessarune [options]   (--opt VALUE or --opt=VALUE)\n"
         "  --help                 this text\n"
         "  --version              the game's name, version, build mode and commit\n"
         "  --headless             no window; the clock is virtual (see --script)\n"
         "  --script FILE          play from commands, one a line (FILE '-' reads standard input);\n"
         "                         a trace of events goes to standard output\n"
         "  --clock ISO8601        where the virtual wall clock starts (default: now)\n"
         "  --server URL           the game server's base URL (default: the embedded local server)\n"
         "  --data-dir DIR         the documents folder (default: $XDG_DATA_HOME/tessarune)\n"
         "  --assets DIR           the assets folder (default: installed beside the program, or the\n"
         "                         source tree's when run from a build)\n"
         "  --puzzle-bank FILE     the embedded server's puzzle bank (default: found like the assets)\n"
         "  --screen WxH           screen size in pixels (default 540x960)\n"
         "  --insets T,L,B,R       safe-area insets in content units\n"
         "  --platform NAME        platform name, e.g. \"iPhone OS\" or Android (default Linux)\n"
         "  --device-id ID         device identifier (default: made once and stored)\n"
         "  --probe HOST:PORT      the network probe's target (default: the game server's host and port)\n"
         "  --tz ±HH[:MM]          the device zone's standard UTC offset (default: the system's zone)\n"
         "  --push-record ANSWER   the push service stand-in's record of this device: subscribed,\n"
         "                         not-subscribed, no-record or failure (default: subscribed,\n"
         "                         unless --push-api names the real web API)\n"
         "  --push-api URL         the push service's web API (default: the stand-in answers)\n"
         "  --share yes|no         whether the share popup can be shown (default yes)\n"
         "  --software             software renderer in the window\n"
         "  --accelerated          GL renderer in the window even when GL is drawn by the CPU\n"
         "                         (default: the software renderer then, which is faster)\n"
         "  --adverts MODE         house adverts: on (default), off (never initialised) or\n"
         "                         fail:CODE[,CODE...] (every load fails with those codes)\n"
         "  --test                 debug printing on; in a window, frame counts at the end and on\n"
         "                         SIGUSR1\n"
         "keys: a letter picks a loose tile with it, Backspace takes the last one back, Enter plays,\n"
         "  Space shuffles; Ctrl+H the hint, Ctrl+M sound on or off, Escape closes the popup or advert\n"
         "  (else presses the screen's close button); F11 or Alt+Enter fullscreen; the wheel scrolls\n"
         "script commands: clock ISO8601 | advance MS | settle [MS] | tap X Y |\n"
         "  touch began|moved|ended X Y [ID] | drag X1 Y1 X2 Y2 MS | suspend | resume | scene | texts |\n"
         "  dump | screenshot PATH | quit\n";
}

ParsedCommandLine parseCommandLine(int argc, const char* const* argv) {
  ParsedCommandLine out;
  AppOptions& o = out.options;
  auto fail = [&](const std::string& msg) {
    out.error = msg;
    return out;
  };
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    // GNU style: "--opt=value" is "--opt value".
    std::optional<std::string> inlineValue;
    if (const auto eq = arg.find('='); arg.rfind("--", 0) == 0 && eq != std::string::npos) {
      inlineValue = arg.substr(eq + 1);
      arg.resize(eq);
    }
    auto value = [&](std::string& v) {
      if (inlineValue) {
        v = *inlineValue;
        return true;
      }
      if (i + 1 >= argc) return false;
      v = argv[++i];
      return true;
    };
    std::string v;
    if (inlineValue && kFlags.count(arg)) return fail(arg + " takes no value");
    if (arg == "--help" || arg == "-h") {
      o.help = true;
    } else if (arg == "--version") {
      o.version = true;
    } else if (arg == "--headless") {
      o.headless = true;
    } else if (arg == "--software") {
      o.softwareRenderer = true;
    } else if (arg == "--accelerated") {
      o.accelerated = true;
    } else if (arg == "--test") {
      o.test = true;
    } else if (arg == "--script") {
      if (!value(v) || v.empty()) return fail("--script needs a file name or '-'");
      o.script = v;
    } else if (arg == "--clock") {
      if (!value(v)) return fail("--clock needs an ISO 8601 date-time");
      auto t = parseIsoTime(v);
      if (!t) return fail("--clock: not an ISO 8601 date-time: " + v);
      o.clockEpochSeconds = *t;
    } else if (arg == "--server") {
      if (!value(v) || (v.rfind("http://", 0) != 0 && v.rfind("https://", 0) != 0))
        return fail("--server needs an http:// or https:// URL");
      o.serverUrl = v;
    } else if (arg == "--data-dir") {
      if (!value(v) || v.empty()) return fail("--data-dir needs a folder");
      o.dataDir = v;
    } else if (arg == "--assets") {
      if (!value(v) || v.empty()) return fail("--assets needs a folder");
      o.assetsDir = v;
    } else if (arg == "--puzzle-bank") {
      if (!value(v) || v.empty()) return fail("--puzzle-bank needs a file");
      o.puzzleBank = v;
    } else if (arg == "--screen") {
      if (!value(v)) return fail("--screen needs WxH");
      auto parts = split(v, 'x');
      int w, h;
      if (parts.size() != 2 || !parseInt(parts[0], w) || !parseInt(parts[1], h) || w < 16 || h < 16 ||
          w > 16384 || h > 16384)
        return fail("--screen: expected WxH in pixels (16 to 16384), got " + v);
      o.screenWidth = w;
      o.screenHeight = h;
    } else if (arg == "--insets") {
      if (!value(v)) return fail("--insets needs T,L,B,R");
      auto parts = split(v, ',');
      double t, l, b, r;
      if (parts.size() != 4 || !parseDouble(parts[0], t) || !parseDouble(parts[1], l) ||
          !parseDouble(parts[2], b) || !parseDouble(parts[3], r) || t < 0 || l < 0 || b < 0 || r < 0 ||
          t > 1000 || l > 1000 || b > 1000 || r > 1000)
        return fail("--insets: expected four non-negative numbers T,L,B,R, got " + v);
      o.insetTop = t;
      o.insetLeft = l;
      o.insetBottom = b;
      o.insetRight = r;
    } else if (arg == "--platform") {
      if (!value(v) || v.empty()) return fail("--platform needs a name");
      o.platform = v;
    } else if (arg == "--share") {
      if (!value(v) || (v != "yes" && v != "no")) return fail("--share needs yes or no");
      o.share = v == "yes";
    } else if (arg == "--device-id") {
      if (!value(v) || v.empty() || v.size() > 128)
        return fail("--device-id needs an identifier of 1 to 128 characters");
      o.deviceId = v;
    } else if (arg == "--probe") {
      if (!value(v)) return fail("--probe needs HOST:PORT");
      const auto colon = v.rfind(':');
      int port;
      if (colon == std::string::npos || colon == 0 || !parseInt(v.substr(colon + 1), port) || port < 1 ||
          port > 65535)
        return fail("--probe: expected HOST:PORT, got " + v);
      o.probeHost = v.substr(0, colon);
      o.probePort = port;
    } else if (arg == "--push-api") {
      if (!value(v) || (v.rfind("http://", 0) != 0 && v.rfind("https://", 0) != 0))
        return fail("--push-api needs an http:// or https:// URL");
      o.pushApiUrl = v;
    } else if (arg == "--tz") {
      if (!value(v)) return fail("--tz needs an offset such as +01:00");
      o.utcOffsetSeconds = parseUtcOffset(v);
      if (!o.utcOffsetSeconds) return fail("--tz: expected ±HH[:MM] between -12:00 and +14:00, got " + v);
    } else if (arg == "--push-record") {
      if (!value(v) || (v != "subscribed" && v != "not-subscribed" && v != "no-record" && v != "failure"))
        return fail("--push-record needs subscribed, not-subscribed, no-record or failure");
      o.pushRecord = v;
    } else if (arg == "--adverts") {
      if (!value(v)) return fail("--adverts needs on, off or fail:CODE[,CODE...]");
      if (!parseAdverts(v, o)) return fail("--adverts: expected on, off or fail:CODE[,CODE...], got " + v);
    } else {
      return fail("unknown option: " + arg + " (try --help)");
    }
  }
  return out;
}

}  // namespace tr::app
