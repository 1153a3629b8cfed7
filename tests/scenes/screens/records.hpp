// Records as the server sends them for the screens' tests, with fields overridden per case.
#pragma once

#include "game_world.hpp"
#include "platform/json.hpp"

namespace tr::testing {

// Three countries, six solutions, 2,000 of 3,000 completed, the player at 3:07 and in the top 17%.
inline platform::Json serverRecord(const platform::Json& overrides = platform::Json::object()) {
  // One count for each step of ten seconds, thirty in all. They rise to 160 at the eighth entry
  // and then fall, so the chart has a clear highest point.
  platform::Json times = platform::Json::array();
  const int counts[30] = {0,  2,  9,  30, 55, 80, 120, 160, 150, 140, 130, 100, 90, 85, 60,
                          50, 45, 40, 30, 28, 20, 15,  12,  10,  8,   6,   5,   3,  2,  1};
  for (int c : counts) times.push_back(c);
  platform::Json solutions = platform::Json::array();
  const char* words[6] = {"ANGLERS", "LARGENS", "RANGLES", "GNARLES", "SLANGER", "ENGLARS"};
  // The counts run 1800, 1500 and so on down to 300, so the words are already in falling order of
  // count.
  for (int i = 0; i < 6; ++i)
    solutions.push_back({{"word", words[i]},
                         {"def", "(NOUN) MEANING NUMBER " + std::to_string(i + 1)},
                         {"count", 300 * (6 - i)}});
  // The fields agree with each other: 187 seconds falls in the 19th ten-second step, hence "under"
  // 19, and 340 of 2000 completed is the 17%.
  platform::Json r = {{"fromServer", true},
                      {"id", kTodayId},
                      {"timeComplete", 187},
                      {"started", 3000},
                      {"completed", 2000},
                      {"c1", "us"},
                      {"c1en", "United States"},
                      {"c1n", 1234},
                      {"c2", "fr"},
                      {"c2en", "France"},
                      {"c2n", 56},
                      {"c3", "gb"},
                      {"c3en", "United Kingdom"},
                      {"c3n", 7},
                      {"solutions", solutions},
                      {"under", 19},
                      {"underCount", 340},
                      {"times", times}};
  // Overrides replace whole top-level fields and may add new ones. Passing "solutions" swaps the
  // entire list, and a field can be set to null but not removed.
  for (auto it = overrides.begin(); it != overrides.end(); ++it) r[it.key()] = it.value();
  return r;
}

// What the results download makes from the test puzzle when the server fails.
inline platform::Json fallbackRecord() {
  // Has no time, totals, countries or chart counts, and -1 stands where a solution's count would
  // be.
  return platform::Json::parse(R"({"fromServer":false,"solutions":[
      {"word":"ANGLERS","def":"(NOUN) PEOPLE WHO FISH","count":-1},
      {"word":"LARGENS","def":"(VERB) MAKES LARGER","count":-1}]})");
}

// The second country has the code "XX", an empty name and no completions, and sits between two
// real ones. The solution counts 20 and 10 add up to the 30 completed, and there is no
// "fromServer" or player's time.
inline platform::Json yesterdayRecord(const platform::Json& overrides = platform::Json::object()) {
  platform::Json r = platform::Json::parse(R"({"id":1752451200,"started":40,"completed":30,
      "c1":"de","c1en":"Germany","c1n":12,"c2":"XX","c2en":"","c2n":0,"c3":"it","c3en":"Italy","c3n":3,
      "solutions":[{"word":"TEASING","def":"(VERB) MAKING FUN OF","count":20},
                   {"word":"SEATING","def":"(NOUN) PLACES TO SIT","count":10}]})");
  for (auto it = overrides.begin(); it != overrides.end(); ++it) r[it.key()] = it.value();
  return r;
}

}  // namespace tr::testing
