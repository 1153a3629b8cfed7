// The puzzle bank: one puzzle per line of a JSON-lines file, in the order the days use them.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "gameserver/puzzle.hpp"

namespace tr::gameserver {

class PuzzleBank {
 public:
  // Reads the file; unusable lines are skipped and counted. Throws std::runtime_error when the file
  // cannot be read or holds no usable puzzle.
  static PuzzleBank load(const std::filesystem::path& path);
  explicit PuzzleBank(std::vector<Puzzle> puzzles);

  std::size_t size() const { return puzzles_.size(); }
  std::size_t skippedLines() const { return skippedLines_; }
  // The bank's choice for a day: consecutive days take consecutive lines, wrapping at the end.
  const Puzzle& forDay(std::int64_t dayId) const;

 private:
  std::vector<Puzzle> puzzles_;
  std::size_t skippedLines_ = 0;
};

}  // namespace tr::gameserver
