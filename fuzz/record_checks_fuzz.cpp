// The game's checks of a decoded answer: any JSON is read or refused, never read halfway, and what
// the checks pass the typed readers can read.
#include <cstdint>
#include <string>

#include "fuzz_common.hpp"
#include "server/record_checks.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto decoded = tr::platform::decodeJson(std::string(reinterpret_cast<const char*>(data), size));
  if (!decoded) return 0;
  const tr::platform::Json& record = *decoded.value;
  FUZZ_CHECK(tr::server::isValidPuzzleRecord(record) == tr::server::readPuzzle(record).has_value());
  if (auto puzzle = tr::server::readPuzzle(record)) {
    FUZZ_CHECK(puzzle->letters.size() == 7);
    FUZZ_CHECK(!puzzle->solutions.empty());
    FUZZ_CHECK(tr::server::isValidPuzzleRecord(tr::server::withoutNullFields(record)));
  }
  FUZZ_CHECK(tr::server::isShowableResults(record) == tr::server::readResults(record).has_value());
  FUZZ_CHECK(tr::server::isShowableYesterday(record) == tr::server::readYesterday(record).has_value());
  if (auto results = tr::server::readResults(record)) {
    FUZZ_CHECK(results->times.size() <= tr::server::kTimesKept);
    for (const auto& s : results->solutions) FUZZ_CHECK(!s.word.empty());
  }
  (void)tr::server::isCountryList(record);
  (void)tr::server::puzzleIdParam(record);
  (void)tr::server::currentIdParam(record);
  if (record.is_object()) {
    for (const auto& [key, value] : record.items()) (void)tr::server::lenientText(record, key);
  }
  return 0;
}
