// One day's puzzle: the letters, up to six accepted answers with their definitions, a hint and a
// difficulty. Read from the bank file and stored with the day once chosen.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace tr::gameserver {

struct Answer {
  std::string word;
  std::string definition;
};

struct Puzzle {
  std::string anagram;
  std::vector<Answer> answers;  // 1 to 6, in answer order (s1, s2, ...)
  std::string hint;
  std::string difficulty;

  // Position of `word` among the answers, if it is one.
  std::optional<int> answerIndex(const std::string& word) const;
};

constexpr int kMaxAnswers = 6;

// The bank's line form: {"anagram", "s1", "d1", ..., "hint", "difficulty"}.
nlohmann::json puzzleToJson(const Puzzle& puzzle);
// Nothing, with a reason, when the object is not a usable puzzle.
std::optional<Puzzle> puzzleFromJson(const nlohmann::json& object, std::string* reason = nullptr);

}  // namespace tr::gameserver
