#include "gameserver/params.hpp"

namespace tr::gameserver {

namespace {

bool isAsciiAlnum(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

}  // namespace

// Any visible ASCII: the game encodes the identifier it is given, whatever it holds, and only ever
// reaches SQL as a bound value, so "&", "/", "?" or "#" come back as the same device.
bool isValidDeviceId(std::string_view text) {
  if (text.empty() || text.size() > kMaxDeviceIdLength) return false;
  for (char c : text) {
    if (c < '!' || c > '~') return false;
  }
  return true;
}

std::optional<std::int64_t> parseWholeNumber(std::string_view text) {
  std::size_t i = 0;
  bool negative = false;
  if (!text.empty() && text[0] == '-') {
    negative = true;
    i = 1;
  }
  const std::size_t digits = text.size() - i;
  if (digits == 0 || digits > 18) return std::nullopt;
  std::int64_t value = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
    value = value * 10 + (text[i] - '0');
  }
  return negative ? -value : value;
}

bool isValidWord(std::string_view text) {
  if (text.empty() || text.size() > 16) return false;
  for (char c : text) {
    if (c < 'A' || c > 'Z') return false;
  }
  return true;
}

bool isValidPushId(std::string_view text) {
  if (text.empty() || text.size() > kMaxPushIdLength) return false;
  for (char c : text) {
    if (c <= ' ' || c > '~') return false;
  }
  return true;
}

bool isValidPlatform(std::string_view text) {
  if (text.empty() || text.size() > 32) return false;
  for (char c : text) {
    if (!isAsciiAlnum(c) && c != ' ') return false;
  }
  return true;
}

void ParamReader::fail(std::string message) {
  if (!error_) error_ = ParamError{std::move(message)};
}

std::optional<std::string> ParamReader::required(std::string_view name) {
  bool duplicated = false;
  auto value = lookup_(name, duplicated);
  if (duplicated) {
    fail(std::string(name) + " GIVEN MORE THAN ONCE");
    return std::nullopt;
  }
  if (!value) {
    fail(std::string(name) + " MISSING");
    return std::nullopt;
  }
  return value;
}

std::string ParamReader::deviceId() {
  auto value = required("DEVICEID");
  if (!value) return {};
  if (!isValidDeviceId(*value)) {
    fail("DEVICEID INVALID");
    return {};
  }
  return *value;
}

std::int64_t ParamReader::number(std::string_view name, std::int64_t min, std::int64_t max) {
  auto value = required(name);
  if (!value) return 0;
  auto parsed = parseWholeNumber(*value);
  if (!parsed || *parsed < min || *parsed > max) {
    fail(std::string(name) + " INVALID");
    return 0;
  }
  return *parsed;
}

std::string ParamReader::text(std::string_view name, bool (*valid)(std::string_view)) {
  auto value = required(name);
  if (!value) return {};
  if (!valid(*value)) {
    fail(std::string(name) + " INVALID");
    return {};
  }
  return *value;
}

std::string ParamReader::word(std::string_view name) { return text(name, isValidWord); }
std::string ParamReader::pushId(std::string_view name) { return text(name, isValidPushId); }
std::string ParamReader::platform(std::string_view name) { return text(name, isValidPlatform); }

}  // namespace tr::gameserver
