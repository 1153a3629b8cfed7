// The game's checks of a decoded answer: any JSON is read or refused, never read halfway, and what
// the checks pass the typed readers can read.
#include <cstdint>
#include <string>

#include "fuzz_common.hpp"
#include "server/record_checks.hpp"
#include "shell/records.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto decoded = tr::platform::decodeJson(std::string(reinterpret_cast<const char*>(data), size));
  if (!decoded) return 0;
  const tr::platform::Json& record = *decoded.value;
  FUZZ_CHECK(tr::shell::isValidPuzzleRecord(record) == tr::shell::readPuzzle(record).has_value());
  if (auto puzzle = tr::shell::readPuzzle(record)) {
    FUZZ_CHECK(puzzle->letters.size() == 7);
    FUZZ_CHECK(!puzzle->solutions.empty());
    FUZZ_CHECK(tr::shell::isValidPuzzleRecord(tr::shell::withoutNullFields(record)));
  }
  FUZZ_CHECK(tr::shell::isShowableResults(record) == tr::shell::readResults(record).has_value());
  FUZZ_CHECK(tr::shell::isShowableYesterday(record) == tr::shell::readYesterday(record).has_value());
  if (auto results = tr::shell::readResults(record)) {
    FUZZ_CHECK(results->times.size() <= tr::shell::kTimesKept);
    for (const auto& s : results->solutions) FUZZ_CHECK(!s.word.empty());
  }
  (void)tr::shell::isCountryList(record);
  (void)tr::server::currentIdParam(tr::shell::readPuzzle(record));
  if (record.is_object()) {
    for (const auto& [key, value] : record.items()) (void)tr::shell::lenientText(record, key);
  }
  return 0;
}
