#include "server/protocol.hpp"

#include <array>
#include <cmath>
#include <cstdio>

#include "platform/request_handle.hpp"
#include "platform/runtime.hpp"
#include "shell/constants.hpp"
#include "shell/fatal.hpp"
#include "shell/settings.hpp"
#include "shell/url_encoding.hpp"

namespace tr::server {

namespace {

constexpr std::string_view kSeparator = "###";

// Position of the last "###" that starts at or before `lastStart` (overlaps count), or npos.
std::size_t lastSeparatorAtOrBefore(std::string_view s, std::size_t lastStart) {
  if (s.size() < kSeparator.size()) return std::string_view::npos;
  std::size_t p = std::min(lastStart, s.size() - kSeparator.size());
  for (;; --p) {
    if (s.substr(p, kSeparator.size()) == kSeparator) return p;
    if (p == 0) return std::string_view::npos;
  }
}

}  // namespace

bool isApi(std::string_view script) {
  for (auto api : kApiNames)
    if (api == script) return true;
  return false;
}

std::string buildApiUrl(const std::string& baseUrl, const std::string& deviceId, std::string_view script,
                        const Params& params) {
  if (!isApi(script)) shell::stopProgram("Not an API");
  // The device id is encoded like every value: an "&" or "#" in it must not change the request.
  std::string url = baseUrl + std::string(script) + ".php?DEVICEID=" + urlEncode(deviceId);
  for (const auto& [name, value] : params) {
    url += '&';
    url += name;
    url += '=';
    url += urlEncode(value);
  }
  return url;
}

std::string ServerApi::url(std::string_view script, const Params& params) const {
  return buildApiUrl(baseUrl, deviceId, script, params);
}

std::shared_ptr<platform::PendingWork> ServerApi::newWork() const {
  return std::make_shared<platform::PendingWork>(http, timers);
}

ServerApi makeServerApi(platform::Runtime& runtime, const shell::Settings& settings,
                        const shell::Constants& constants, shell::Globals& records, const shell::Dbug& dbug) {
  const shell::ProbeTarget probe = shell::probeTarget(settings);
  return ServerApi{runtime.http(),
                   runtime.timers(),
                   settings.serverBaseUrl,
                   runtime.device().identifier,
                   constants.API_VERSION,
                   probe.host,
                   probe.port,
                   records,
                   dbug};
}

std::string valueText(const ParamValue& value) {
  if (auto s = std::get_if<std::string>(&value)) return *s;
  if (auto i = std::get_if<std::int64_t>(&value)) return std::to_string(*i);
  const double d = std::get<double>(value);
  if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 9.2e18)
    return std::to_string(static_cast<long long>(d));
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.14g", d);
  return buf;
}

std::string urlEncode(const ParamValue& value) { return shell::formEncode(valueText(value)); }

std::optional<std::string> urlDecode(std::string_view text) { return shell::formDecode(text); }

std::string trim(std::string_view text) { return shell::trim(text); }

Envelope splitEnvelope(std::string_view s) {
  Envelope parts;
  // Tail separator: the last "###" with at least one character after it.
  if (s.size() < kSeparator.size() + 1) return parts;
  const std::size_t tailSep = lastSeparatorAtOrBefore(s, s.size() - kSeparator.size() - 1);
  // Head separator: the last "###" with a character before it and one between it and the tail's.
  if (tailSep == std::string_view::npos || tailSep < kSeparator.size() + 2) return parts;
  const std::size_t headSep = lastSeparatorAtOrBefore(s, tailSep - kSeparator.size() - 1);
  if (headSep == std::string_view::npos || headSep == 0) {
    // The last candidate sits at the very start; an earlier one cannot exist.
    return parts;
  }
  parts.head = std::string(s.substr(0, headSep));
  parts.body = std::string(s.substr(headSep + kSeparator.size(), tailSep - headSep - kSeparator.size()));
  parts.tail = std::string(s.substr(tailSep + kSeparator.size()));
  return parts;
}

Unpacked unpackResponse(std::string_view responseText, TailCheck tail) {
  Unpacked out;
  out.parts = splitEnvelope(trim(responseText));
  if (!out.parts.head || *out.parts.head != "OK") {
    out.failure = Unpacked::Failure::head;
    return out;
  }
  const bool tailOk = tail == TailCheck::trimmed ? trim(*out.parts.tail) == "OK" : *out.parts.tail == "OK";
  if (!tailOk) {
    out.failure = Unpacked::Failure::tail;
    return out;
  }
  platform::JsonDecoded decoded = platform::decodeJson(*out.parts.body);
  if (!decoded) {
    out.failure = Unpacked::Failure::json;
    out.jsonError = decoded.error;
    return out;
  }
  out.body = std::move(decoded.value);
  out.failure = Unpacked::Failure::none;
  return out;
}

}  // namespace tr::server
