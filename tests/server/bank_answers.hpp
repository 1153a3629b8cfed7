// A player who knows the word list: the first answer of the committed bank's puzzle with these
// letters ("" when the bank has none). The driver runs type it as a player would.
#pragma once

#include <algorithm>
#include <fstream>
#include <regex>
#include <string>

namespace tr::testing {

inline std::string bankAnswerFor(std::string letters) {
  std::sort(letters.begin(), letters.end());
  std::ifstream bank(std::string(TESSARUNE_SOURCE_DIR) + "/gameserver/data/puzzle_bank.jsonl");
  static const std::regex fields(R"x("anagram":"([A-Z]{7})","s1":"([A-Z]{7})")x");
  for (std::string line; std::getline(bank, line);) {
    std::smatch m;
    if (!std::regex_search(line, m, fields)) continue;
    std::string a = m[1].str();
    std::sort(a.begin(), a.end());
    if (a == letters) return m[2].str();
  }
  return "";
}

}  // namespace tr::testing
