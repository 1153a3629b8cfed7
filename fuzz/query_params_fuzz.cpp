// The query decoder and the parameter readers on any target: every value they let through meets
// its own rule.
#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "fuzz_common.hpp"
#include "gameserver/params.hpp"
#include "gameserver/query_string.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string target(reinterpret_cast<const char*>(data), size);
  const auto params = tr::gameserver::parseQuery(target);
  tr::gameserver::ParamLookup lookup = [&](std::string_view key,
                                           bool& duplicated) -> std::optional<std::string> {
    auto range = params.equal_range(std::string(key));
    if (range.first == range.second) return std::nullopt;
    duplicated = std::next(range.first) != range.second;
    return range.first->second;
  };
  {
    tr::gameserver::ParamReader in(lookup);
    const std::string device = in.deviceId();
    const std::int64_t current = in.number("CURRENTID", -1, 253402214400);
    const std::string word = in.word("SOLUTION");
    const std::int64_t tz = in.number("TZ", -50400, 50400);
    const std::string push = in.pushId("PID");
    const std::string platform = in.platform("PLATFORM");
    if (!in.error()) {
      FUZZ_CHECK(tr::gameserver::isValidDeviceId(device));
      FUZZ_CHECK(current >= -1 && current <= 253402214400);
      FUZZ_CHECK(tr::gameserver::isValidWord(word));
      FUZZ_CHECK(tz >= -50400 && tz <= 50400);
      FUZZ_CHECK(tr::gameserver::isValidPushId(push));
      FUZZ_CHECK(tr::gameserver::isValidPlatform(platform));
    }
  }
  for (const auto& [key, value] : params) {
    if (auto n = tr::gameserver::parseWholeNumber(value)) {
      FUZZ_CHECK(std::to_string(*n).size() <= 19);
    }
  }
  // Decoding never grows a text.
  FUZZ_CHECK(tr::gameserver::decodeQueryComponent(target).size() <= target.size());
  return 0;
}
