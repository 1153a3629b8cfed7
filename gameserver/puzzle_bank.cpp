#include "gameserver/puzzle_bank.hpp"

#include <fstream>
#include <stdexcept>

#include "gameserver/clock.hpp"

namespace tr::gameserver {

PuzzleBank::PuzzleBank(std::vector<Puzzle> puzzles) : puzzles_(std::move(puzzles)) {
  if (puzzles_.empty()) throw std::runtime_error("puzzle bank is empty");
}

PuzzleBank PuzzleBank::load(const std::filesystem::path& path) {
  std::ifstream in(path);
  if (!in) throw std::runtime_error("cannot read puzzle bank " + path.string());
  std::vector<Puzzle> puzzles;
  std::size_t skipped = 0;
  std::string line;
  while (std::getline(in, line)) {
    if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
    auto parsed = nlohmann::json::parse(line, nullptr, false);
    auto puzzle = parsed.is_discarded() ? std::nullopt : puzzleFromJson(parsed);
    if (puzzle) {
      puzzles.push_back(std::move(*puzzle));
    } else {
      ++skipped;
    }
  }
  if (puzzles.empty()) throw std::runtime_error("no usable puzzle in " + path.string());
  PuzzleBank bank(std::move(puzzles));
  bank.skippedLines_ = skipped;
  return bank;
}

const Puzzle& PuzzleBank::forDay(std::int64_t dayId) const {
  std::int64_t dayNumber = dayIdOf(dayId) / kSecondsPerDay;
  const auto n = static_cast<std::int64_t>(puzzles_.size());
  std::int64_t index = dayNumber % n;
  if (index < 0) index += n;
  return puzzles_[static_cast<std::size_t>(index)];
}

}  // namespace tr::gameserver
