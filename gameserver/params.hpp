// Checks the query parameters of a request. Every value is checked for length and characters and
// whole numbers for range; anything else is refused before it reaches the game logic or the database.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace tr::gameserver {

// Looks up a parameter: nothing when absent; `duplicated` is set when it appears more than once.
using ParamLookup = std::function<std::optional<std::string>(std::string_view name, bool& duplicated)>;

struct ParamError {
  std::string message;
};

constexpr std::size_t kMaxDeviceIdLength = 128;
constexpr std::size_t kMaxPushIdLength = 256;

// A device identifier: 1 to 128 of A-Z a-z 0-9 '-' '_' '.' ':'.
bool isValidDeviceId(std::string_view text);
// A whole number written in decimal with an optional '-', at most 18 digits.
std::optional<std::int64_t> parseWholeNumber(std::string_view text);
// An answer: 1 to 16 capital letters A-Z.
bool isValidWord(std::string_view text);
// A push identifier: 1 to 256 printable ASCII characters without spaces.
bool isValidPushId(std::string_view text);
// A platform name such as "iPhone OS" or "Android": 1 to 32 of letters, digits and spaces.
bool isValidPlatform(std::string_view text);

// Reads the parameters a script needs, recording the first problem.
class ParamReader {
 public:
  explicit ParamReader(ParamLookup lookup) : lookup_(std::move(lookup)) {}

  std::string deviceId();
  // A whole number within [min, max].
  std::int64_t number(std::string_view name, std::int64_t min, std::int64_t max);
  std::string word(std::string_view name);
  std::string pushId(std::string_view name);
  std::string platform(std::string_view name);

  const std::optional<ParamError>& error() const { return error_; }

 private:
  std::optional<std::string> required(std::string_view name);
  std::string text(std::string_view name, bool (*valid)(std::string_view));
  void fail(std::string message);

  ParamLookup lookup_;
  std::optional<ParamError> error_;
};

}  // namespace tr::gameserver
