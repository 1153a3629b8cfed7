#include "server/protocol.hpp"

#include <array>
#include <cmath>
#include <cstdio>

#include "platform/runtime.hpp"
#include "shell/fatal.hpp"
#include "shell/stdreq.hpp"

namespace tr::server {

namespace {

constexpr std::array<std::string_view, 8> kApis{"zq_get_current",   "zq_check_current", "zq_get_results",
                                                "zq_get_yesterday", "zq_get_countries", "zq_add_pushID",
                                                "zq_log",           "zq_get_results2"};

constexpr std::string_view kWhite = " \t\r\n\v\f";
constexpr std::string_view kSeparator = "###";

bool isAsciiAlnum(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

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
  for (auto api : kApis)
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

std::string buildApiUrl(std::string_view script, const Params& params) {
  const auto req = shell::stdReq();
  return buildApiUrl(req.constants.deployment.serverBaseUrl, shell::runtime().device().identifier, script,
                     params);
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

std::string urlEncode(const ParamValue& value) {
  const std::string text = valueText(value);
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size() * 3);
  for (char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (c == '\n') {
      out += "%0D%0A";
    } else if (c == ' ') {
      out += '+';
    } else if (isAsciiAlnum(c)) {
      out += ch;
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

std::optional<std::string> urlDecode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '+') {
      out += ' ';
    } else if (text[i] == '%') {
      if (i + 2 >= text.size()) return std::nullopt;
      const int hi = hexValue(text[i + 1]), lo = hexValue(text[i + 2]);
      if (hi < 0 || lo < 0) return std::nullopt;
      out += static_cast<char>(hi * 16 + lo);
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

std::string trim(std::string_view text) {
  const std::size_t first = text.find_first_not_of(kWhite);
  if (first == std::string_view::npos) return {};
  const std::size_t last = text.find_last_not_of(kWhite);
  return std::string(text.substr(first, last - first + 1));
}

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
