#include "gameserver/puzzle.hpp"

namespace tr::gameserver {

namespace {

bool isSevenCapitals(const std::string& text) {
  if (text.size() != 7) return false;
  for (char c : text) {
    if (c < 'A' || c > 'Z') return false;
  }
  return true;
}

std::optional<std::string> textField(const nlohmann::json& object, const char* name) {
  auto it = object.find(name);
  if (it == object.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

}  // namespace

std::optional<int> Puzzle::answerIndex(const std::string& word) const {
  for (std::size_t i = 0; i < answers.size(); ++i) {
    if (answers[i].word == word) return static_cast<int>(i);
  }
  return std::nullopt;
}

nlohmann::json puzzleToJson(const Puzzle& puzzle) {
  nlohmann::json out = nlohmann::json::object();
  out["anagram"] = puzzle.anagram;
  for (std::size_t i = 0; i < puzzle.answers.size(); ++i) {
    out["s" + std::to_string(i + 1)] = puzzle.answers[i].word;
    out["d" + std::to_string(i + 1)] = puzzle.answers[i].definition;
  }
  out["hint"] = puzzle.hint;
  out["difficulty"] = puzzle.difficulty;
  return out;
}

std::optional<Puzzle> puzzleFromJson(const nlohmann::json& object, std::string* reason) {
  auto failed = [&](const std::string& why) -> std::optional<Puzzle> {
    if (reason) *reason = why;
    return std::nullopt;
  };
  if (!object.is_object()) return failed("not an object");
  Puzzle puzzle;
  auto anagram = textField(object, "anagram");
  if (!anagram || !isSevenCapitals(*anagram)) return failed("anagram is not seven letters A-Z");
  puzzle.anagram = *anagram;
  for (int i = 1; i <= kMaxAnswers; ++i) {
    auto word = textField(object, ("s" + std::to_string(i)).c_str());
    if (!word) break;
    if (!isSevenCapitals(*word)) return failed("s" + std::to_string(i) + " is not seven letters A-Z");
    auto definition = textField(object, ("d" + std::to_string(i)).c_str());
    if (!definition) return failed("d" + std::to_string(i) + " missing");
    puzzle.answers.push_back({*word, *definition});
  }
  if (puzzle.answers.empty()) return failed("s1 missing");
  puzzle.hint = textField(object, "hint").value_or("");
  puzzle.difficulty = textField(object, "difficulty").value_or("");
  return puzzle;
}

}  // namespace tr::gameserver
