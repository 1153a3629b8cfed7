// The statistics lines of the results and yesterday screens, worked out from a record: pure
// functions, so every edge of the record can be tried without a screen.
#pragma once

#include <optional>
#include <string>

#include "shell/records.hpp"

namespace tr::scenes {

// "66% OF PLAYERS COMPLETED"; absent when `started` is missing or not above 0 (no share to give).
std::optional<std::string> completionShareLine(const shell::Standings& record);
// "1,234 OUT OF 5,678" (a missing count reads as 0).
std::string totalsLine(const shell::Standings& record);
// "-- DIFFICULTY: AVERAGE --" for "MEDIUM" (and for a puzzle without one); others as they come.
std::string difficultyLine(const std::optional<std::string>& difficulty);
// The headline: "YOU COMPLETED IN 3:07" for a server record with a time, else "ANAGRAM COMPLETED".
std::string headline(const shell::Results& record);
// A record from the server whose `timeComplete` is at most 1800 s.
bool isQuick(const shell::Results& record);
// The time line; absent when the record has no `under`.
std::optional<std::string> timeLine(const shell::Results& record);

// A share as a whole percent, cut down or rounded up, forgiving the last bit of a double
// (300 of 1000 is 30%, not 31%).
int percentCut(double part, double whole);
int percentUp(double part, double whole);

}  // namespace tr::scenes
