// The checks a decoded answer passes before the game keeps it: a puzzle record that can be laid
// out as seven tiles, a results record whose solutions can be listed, a country list. A record
// that fails is handled like a body that does not decode, so no screen meets one it cannot show.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/json.hpp"
#include "server/protocol.hpp"

namespace tr::server {

// `id` a whole JSON number; `anagram` seven letters A-Z; `s1` present; every `s1`..`s6` given made
// of A-Z only; `d1`..`d6`, `hint` and `difficulty` texts when present. A field that is JSON null
// counts as absent.
bool isValidPuzzleRecord(const platform::Json& record);
// The record without its null fields (top level), as the game keeps it.
platform::Json withoutNullFields(platform::Json record);

// A puzzle record as the game scene reads it.
struct Puzzle {
  std::int64_t id = 0;
  std::string letters;                 // the seven scrambled letters (`anagram`)
  std::vector<std::string> solutions;  // `s1`..`s6` that are given, in order
  std::optional<std::string> hint, difficulty;
  bool isSolution(const std::string& word) const;
};
// Absent unless isValidPuzzleRecord.
std::optional<Puzzle> readPuzzle(const platform::Json& record);

// An object whose `solutions` is a list of objects, each with a text `word`; `id`, when present, a
// whole number, and the counts (`started`, `completed`, `c1n`..`c3n`, `under`, `underCount`, each
// solution's `count`) whole numbers when present.
bool isShowableResults(const platform::Json& record);
// Yesterday's record: the same checks, and `id` must be there.
bool isShowableYesterday(const platform::Json& record);

// A list (its entries are the flags popup's business).
bool isCountryList(const platform::Json& body);

// A record's `id` as a request parameter: a whole number as such, another number as it is;
// absent when the record has no numeric `id`.
std::optional<ParamValue> puzzleIdParam(const platform::Json& record);
// `CURRENTID` for the puzzle held: its `id`, or -1 when no puzzle with an `id` is held.
ParamValue currentIdParam(const std::optional<platform::Json>& anagram);

}  // namespace tr::server
