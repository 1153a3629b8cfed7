// The request protocol of the game server (utils.buildApiUrl, utils.urlEncode, envelope unpacking,
// utils.trim): how a request is addressed and encoded, how an answer is split and judged, and
// `ServerApi`, what every request is given to run with. Requests are POSTs with an empty body;
// everything travels in the query string.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "platform/json.hpp"

namespace tr::platform {
class Http;
class PendingWork;
class Runtime;
class Timers;
}  // namespace tr::platform
namespace tr::shell {
struct Constants;
class Dbug;
struct Globals;
struct Settings;
}  // namespace tr::shell

namespace tr::server {

inline constexpr double kRequestTimeoutMs = 15000;
inline constexpr double kGetCurrentTimeoutMs = 10000;  // "zq_get_current" only

using ParamValue = std::variant<std::string, std::int64_t, double>;
using Params = std::map<std::string, ParamValue>;

// The eight script names the server offers.
inline constexpr std::array<std::string_view, 8> kApiNames{
    "zq_get_current",   "zq_check_current", "zq_get_results", "zq_get_yesterday",
    "zq_get_countries", "zq_add_pushID",    "zq_log",         "zq_get_results2"};

// True for a name of kApiNames, compared exactly.
bool isApi(std::string_view script);

// baseUrl + script + ".php?DEVICEID=" + encoded device id, then "&name=encoded value" per
// parameter. A script outside the eight stops the program with "Not an API".
std::string buildApiUrl(const std::string& baseUrl, const std::string& deviceId, std::string_view script,
                        const Params& params);

// What a request to the game server runs with: the HTTP client and timers, the API settings (the
// server's address, this device's identifier, the API version, the network probe's target), the
// records its answers fill and the debug channels it logs on. It owns none of them.
struct ServerApi {
  platform::Http& http;
  platform::Timers& timers;
  std::string baseUrl;  // ends with "/"
  std::string deviceId;
  std::string apiVersion;
  std::string probeHost;
  int probePort = 80;
  shell::Globals& records;
  const shell::Dbug& dbug;

  // buildApiUrl with this server and device.
  std::string url(std::string_view script, const Params& params = {}) const;
  // The chain of one request, its repeats and its callbacks (dropping it cancels them).
  std::shared_ptr<platform::PendingWork> newWork() const;
};

// The API of the deployment's server for the runtime's device.
ServerApi makeServerApi(platform::Runtime& runtime, const shell::Settings& settings,
                        const shell::Constants& constants, shell::Globals& records, const shell::Dbug& dbug);

// Text form of a value: whole numbers as decimal digits (leading "-"), no fractional part.
std::string valueText(const ParamValue& value);
// Line feeds become CR LF; every byte but ASCII letters, digits and space becomes %XX
// (upper-case hex); spaces become "+".
std::string urlEncode(const ParamValue& value);
// The server's side of it: "+" to space, %XX to its byte; nullopt on a malformed escape.
std::optional<std::string> urlDecode(std::string_view text);

// Removes space, tab, CR, LF, vertical tab and form feed from both ends.
std::string trim(std::string_view text);

// "OK" "###" body "###" "OK": all three absent when no pair of separators fits the rule.
struct Envelope {
  std::optional<std::string> head, body, tail;
};
Envelope splitEnvelope(std::string_view trimmedText);

enum class TailCheck { trimmed, untrimmed };  // untrimmed: the freshness check only

struct Unpacked {
  enum class Failure { none, head, tail, json };
  Failure failure = Failure::head;
  Envelope parts;
  std::optional<platform::Json> body;  // when failure is none
  platform::JsonError jsonError;       // when failure is json
  bool ok() const { return failure == Failure::none; }
};

// Trims the text, splits it, checks head and tail, decodes the body. Never throws.
Unpacked unpackResponse(std::string_view responseText, TailCheck tail = TailCheck::trimmed);

}  // namespace tr::server
