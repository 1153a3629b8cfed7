// Today's records in the forms the game holds them: a puzzle record that can be laid out as seven
// tiles, a results record whose solutions can be listed, yesterday's results, and the checks a
// decoded answer passes before the game keeps it. A record that fails is handled like a body that
// does not decode, so no screen meets one it cannot show. Each record is decoded once, where it
// lands; the screens read the typed forms.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/json.hpp"

namespace tr::shell {

// A number as a record's text field writes it: whole numbers without a fraction, others to 14
// significant digits.
std::string plainNumber(double value);

// The day identifiers a calendar date can have: 00:00 UTC of 0001-01-01 to that of 9999-12-31.
inline constexpr std::int64_t kMinDayId = -62135596800;
inline constexpr std::int64_t kMaxDayId = 253402214400;
bool isDayIdInRange(std::int64_t id);

// `id` a whole JSON number within the day identifiers; `anagram` seven letters A-Z; `s1` present; every
// `s1`..`s6` given made of A-Z only; `d1`..`d6`, `hint` and `difficulty` texts when present. A field that is
// JSON null counts as absent.
bool isValidPuzzleRecord(const platform::Json& record);
// The record without its null fields (top level), as the game keeps it.
platform::Json withoutNullFields(platform::Json record);

// A puzzle record as the game scene reads it.
struct Puzzle {
  std::int64_t id = 0;
  std::string letters;                                  // the seven scrambled letters (`anagram`)
  std::vector<std::string> solutions;                   // `s1`..`s6` that are given, in order
  std::vector<std::optional<std::string>> definitions;  // each solution's `dN`, beside it
  std::optional<std::string> hint, difficulty;
  bool isSolution(const std::string& word) const;
  bool operator==(const Puzzle&) const = default;
};
// Absent unless isValidPuzzleRecord.
std::optional<Puzzle> readPuzzle(const platform::Json& record);

// A text field read leniently, as the screens always have: a text, or a number written out;
// anything else (null included) reads as absent.
std::optional<std::string> lenientText(const platform::Json& record, const std::string& key);

// One of the three leading countries.
struct CountryEntry {
  std::string code;  // never empty, never "XX"
  std::string name;  // `cNen`, "" when absent
  double count = 0;  // `cNn`, a whole number; 0 when absent
  bool operator==(const CountryEntry&) const = default;
};

struct Solution {
  std::string word;   // capitals A-Z only, never empty
  std::string def;    // "" when absent
  double count = -1;  // a whole number; -1 when absent, as in the fallback record
  bool operator==(const Solution&) const = default;
};

// What the results and the yesterday records share.
struct Standings {
  std::optional<std::int64_t> id;
  std::optional<double> started, completed;              // whole numbers
  std::array<std::optional<CountryEntry>, 3> countries;  // `c1`..`c3`; absent for none or "XX"
  std::vector<Solution> solutions;                       // in order; a word with no A-Z is left out
  bool operator==(const Standings&) const = default;
};

inline constexpr std::size_t kTimesKept = 30;  // the chart's five minutes in 10-second steps

// Today's results as the results screen reads them.
struct Results : Standings {
  bool fromServer = false;                  // only the boolean true counts
  std::optional<double> timeComplete;       // seconds, as it comes
  std::optional<double> under, underCount;  // whole numbers
  std::vector<double> times;                // at most 30 entries, each 0 or more (anything else 0)
  bool operator==(const Results&) const = default;
};

// Yesterday's results: the same fields as far as its screen reads them.
struct Yesterday : Standings {
  bool operator==(const Yesterday&) const = default;
};

// Read from any object (absent for anything else): one field that cannot be read costs only the
// line that shows it. Counts (`started`, `completed`, `c1n`..`c3n`, `under`, `underCount`, each
// solution's `count`) are numbers or numeric text, rounded to whole; a negative count is absent.
// `times` entries are numbers or numeric text as they come, anything else (or below 0) 0. `id` is
// a whole number (or its digits) within the day identifiers, else absent. `solutions` entries that
// are not objects, or have no `word`, are left out. A JSON null counts as absent.
std::optional<Results> readResults(const platform::Json& record);
// The same; without an `id` the screen opens without its country request.
std::optional<Yesterday> readYesterday(const platform::Json& record);
// Whether the reader above gives a record: the download keeps nothing a screen cannot read.
bool isShowableResults(const platform::Json& record);
bool isShowableYesterday(const platform::Json& record);

// A list (its entries are the flags popup's business).
bool isCountryList(const platform::Json& body);
// A count field of a country-list entry read as the records' counts are; absent for a non-object.
std::optional<double> countField(const platform::Json& record, const std::string& key);

}  // namespace tr::shell
