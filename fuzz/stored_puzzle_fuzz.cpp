// The stored-puzzle reader (the day's puzzle as the database holds it, and the bank's lines): any
// text is a puzzle or a refusal, and a puzzle it accepts writes out and reads back the same.
#include <cstdint>
#include <string>

#include "fuzz_common.hpp"
#include "gameserver/puzzle.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto parsed = nlohmann::json::parse(data, data + size, nullptr, false);
  if (parsed.is_discarded()) return 0;
  std::string reason;
  const auto puzzle = tr::gameserver::puzzleFromJson(parsed, &reason);
  if (!puzzle) {
    FUZZ_CHECK(!reason.empty());
    return 0;
  }
  FUZZ_CHECK(!puzzle->answers.empty() && puzzle->answers.size() <= tr::gameserver::kMaxAnswers);
  for (std::size_t i = 0; i < puzzle->answers.size(); ++i) {
    const auto index = puzzle->answerIndex(puzzle->answers[i].word);
    FUZZ_CHECK(index && *index <= static_cast<int>(i));
  }
  const auto again =
      tr::gameserver::puzzleFromJson(nlohmann::json::parse(tr::gameserver::puzzleToJson(*puzzle).dump()));
  FUZZ_CHECK(again);
  FUZZ_CHECK(tr::gameserver::puzzleToJson(*again) == tr::gameserver::puzzleToJson(*puzzle));
  return 0;
}
