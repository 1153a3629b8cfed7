// The results screen's lines and chart worked out from records: the edge cases of the record,
// the chart's two smoothing passes and where the marker goes.
#include "scenes/screens/results_lines.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

#include "scenes/screens/time_chart.hpp"

namespace tr::scenes {
namespace {

using platform::Json;

// The record as the screens read it; a record the reader refuses fails the test that builds it.
shell::Results results(Json fields) {
  // Lets a case name only the fields it is about.
  if (!fields.contains("solutions")) fields["solutions"] = Json::array();
  auto read = shell::readResults(fields);
  if (!read) throw std::invalid_argument("not a results record: " + fields.dump());
  return *read;
}

// Sets the boolean true over whatever the case passed, because the headline uses the player's time
// only when the flag is a real boolean.
shell::Results server(Json fields) {
  fields["fromServer"] = true;
  return results(std::move(fields));
}

TEST(ResultsLines, ShareTotalsDifficultyAndHeadline) {
  // Two of three is 66.67%, and the fraction is dropped, not rounded to 67.
  EXPECT_EQ(completionShareLine(results({{"started", 3}, {"completed", 2}})),
            "66% OF PLAYERS COMPLETED");  // cut
  // 0.29 * 100 comes out just below 29 in floating point, so cutting that product would give 28.
  // The share must still read 29.
  EXPECT_EQ(completionShareLine(results({{"started", 100}, {"completed", 29}})), "29% OF PLAYERS COMPLETED");
  EXPECT_EQ(completionShareLine(results({{"started", 7}, {"completed", 7}})), "100% OF PLAYERS COMPLETED");
  // More completed than started would be 250%; the share is held at 100.
  EXPECT_EQ(completionShareLine(results({{"started", 2}, {"completed", 5}})), "100% OF PLAYERS COMPLETED");
  EXPECT_EQ(completionShareLine(results({{"started", 0}, {"completed", 0}})),
            std::nullopt);  // never nan or inf
  // A missing "started" counts as zero, which leaves no share to show. The totals line, by
  // contrast, still shows its zeros.
  EXPECT_EQ(completionShareLine(results({{"completed", 4}})), std::nullopt);
  EXPECT_EQ(totalsLine(results({{"started", 5678}, {"completed", 1234}})), "1,234 OUT OF 5,678");
  EXPECT_EQ(totalsLine(results(Json::object())), "0 OUT OF 0");

  // Only the exact word "MEDIUM", or no difficulty at all, becomes AVERAGE. Other texts pass
  // through unchanged, small letters included.
  EXPECT_EQ(difficultyLine("MEDIUM"), "-- DIFFICULTY: AVERAGE --");
  EXPECT_EQ(difficultyLine("EASY"), "-- DIFFICULTY: EASY --");
  EXPECT_EQ(difficultyLine("medium"), "-- DIFFICULTY: medium --");
  EXPECT_EQ(difficultyLine(std::nullopt), "-- DIFFICULTY: AVERAGE --");

  EXPECT_EQ(headline(server({{"timeComplete", 187}})), "YOU COMPLETED IN 3:07");
  // From an hour on the headline stops at 59:59+, however long the time was.
  EXPECT_EQ(headline(server({{"timeComplete", 3600}})), "YOU COMPLETED IN 59:59+");
  EXPECT_EQ(headline(server({{"timeComplete", 86400}})), "YOU COMPLETED IN 59:59+");
  EXPECT_EQ(headline(server({})), "ANAGRAM COMPLETED");  // no time: no crash on "NO SECONDS"
  // A time is present in both of these records but is ignored, since the flag is false in one and
  // the text "true" in the other.
  EXPECT_EQ(headline(results({{"fromServer", false}, {"timeComplete", 5}})), "ANAGRAM COMPLETED");
  EXPECT_EQ(headline(results({{"fromServer", "true"}, {"timeComplete", 5}})), "ANAGRAM COMPLETED");
}

TEST(ResultsLines, TimeLine) {
  struct Row {
    shell::Results record;
    std::optional<std::string> line;
  };
  const std::string exceeded = "YOUR TIME EXCEEDED 10 MINUTES";
  // "under" counts steps of ten seconds, so 7 reads as 1:10. The top line is used up to 30%: 300
  // of 1000 gets it, 301 gets the bound instead, and 69 of 1000, 6.9%, reads as 7. The 61st step
  // means over ten minutes, whatever the time says, and so does a time of 1801 seconds, while 1800
  // still gets the bound.
  const std::vector<Row> rows = {
      {server({{"timeComplete", 60}, {"under", 61}, {"underCount", 1}, {"completed", 1000}}), exceeded},
      {server({{"timeComplete", 65}, {"under", 7}, {"underCount", 301}, {"completed", 1000}}),
       "YOUR TIME - UNDER 1:10"},
      {server({{"timeComplete", 65}, {"under", 7}, {"underCount", 300}, {"completed", 1000}}),
       "YOUR TIME IN THE TOP 30%"},
      {server({{"timeComplete", 65}, {"under", 7}, {"underCount", 69}, {"completed", 1000}}),
       "YOUR TIME IN THE TOP 7%"},
      {server({{"timeComplete", 1801}, {"under", 60}, {"underCount", 900}, {"completed", 1000}}), exceeded},
      {server({{"timeComplete", 1800}, {"under", 60}, {"underCount", 900}, {"completed", 1000}}),
       "YOUR TIME - UNDER 10:00"},
      // Out-of-step records: nobody completed, nobody under the bound, `under` 0, no `under`.
      {server({{"timeComplete", 45}, {"under", 5}, {"underCount", 0}, {"completed", 0}}),
       "YOUR TIME - UNDER 0:50"},
      {server({{"timeComplete", 45}, {"under", 5}, {"underCount", 0}, {"completed", 10}}),
       "YOUR TIME IN THE TOP 1%"},
      {server({{"timeComplete", 0}, {"under", 0}, {"underCount", 9}, {"completed", 10}}),
       "YOUR TIME - UNDER 0:10"},
      {server({{"timeComplete", 45}, {"completed", 10}}), std::nullopt},
  };
  // The row number is printed because several rows expect the same text.
  for (std::size_t i = 0; i < rows.size(); ++i)
    EXPECT_EQ(timeLine(rows[i].record), rows[i].line) << "row " << i;
}

// Builds a list of 30 equal values and then overwrites single positions, which must lie between 1
// and 30.
std::vector<double> thirty(std::vector<std::pair<int, double>> set, double fill = 10) {
  std::vector<double> v(30, fill);
  for (auto [i, value] : set) v[i - 1] = value;  // positions from 1
  return v;
}

TEST(TimeChart, DipsThenPeaks) {
  struct Row {
    std::string name;
    std::vector<double> in;
    int position;  // from 1
    double out;
  };
  // A dip is raised to the lower neighbour less 2: between 5 and 6 the floor is 3, so 1 becomes 3
  // and 4 stays. From position 13 a peak is cut to the higher neighbour plus 3: between 4 and 6
  // the limit is 9, so 20 becomes 9 and 8 stays. The ends have one neighbour only and are left
  // alone. In the last row the 30 is cut to 10 + 3.
  const std::vector<Row> rows = {
      {"deep dip raised to 2 below the lower neighbour", thirty({{1, 5}, {2, 1}, {3, 6}}), 2, 3},
      {"shallow dip stays", thirty({{1, 5}, {2, 4}, {3, 6}}), 2, 4},
      {"first entry kept", thirty({{1, 0}}), 1, 0},
      {"peak at 13 trimmed", thirty({{12, 4}, {13, 20}, {14, 6}}, 0), 13, 9},
      {"peak at 12 kept", thirty({{11, 4}, {12, 20}, {13, 6}}, 0), 12, 20},
      {"low peak kept", thirty({{12, 4}, {13, 8}, {14, 6}}, 0), 13, 8},
      {"last entry kept", thirty({{29, 4}, {30, 40}}, 0), 30, 40},
      // Both passes compare with the neighbours as they were: a dip beside a peak.
      {"peak beside a filled dip", thirty({{19, 10}, {20, 0}, {21, 30}, {22, 10}}, 10), 21, 13},
  };
  for (const Row& r : rows) EXPECT_DOUBLE_EQ(smoothTimes(r.in)[r.position - 1], r.out) << r.name;
  // Lists too short to have an inner entry come back as they were.
  EXPECT_TRUE(smoothTimes({}).empty());
  EXPECT_EQ(smoothTimes({7}), std::vector<double>{7});
}

TEST(TimeChart, TimesAreCutToThirtyAndCleaned) {
  Json times = Json::array();
  for (int i = 0; i < 40; ++i) times.push_back(i);
  EXPECT_EQ(results({{"times", times}}).times.size(), 30u);
  // Texts, nulls and negative numbers become 0 instead of being dropped, so later counts keep
  // their place on the time scale. Fractions are kept.
  EXPECT_EQ(results({{"times", {3, "x", -4, nullptr, 2.5}}}).times, (std::vector<double>{3, 0, 0, 0, 2.5}));
  // A value that is not an array reads as no times at all.
  EXPECT_TRUE(results({{"times", "many"}}).times.empty());
}

TEST(TimeChart, GeometryTicksAndMarker) {
  const double Wc = 300, Hc = 500, top = 100;
  // Worked out by hand from the content size: 0.8 of 300 is 240 wide and 0.15 of 500 is 75 high.
  // Centred, the chart's right edge is at 270, and its baseline is 75 below the top of 100.
  const double W = 240, H = 75, right = 270, base = 175;
  std::vector<double> values(30, 0);
  values[9] = 20;  // entry 10 highest
  values[4] = 10;
  const ChartGeometry g = chartGeometry(values, 5.0, Wc, Hc, top);
  EXPECT_DOUBLE_EQ(g.right, right);
  EXPECT_DOUBLE_EQ(g.baselineY, base);
  EXPECT_DOUBLE_EQ(g.baselineLeft, right - W);
  // One starting point plus one for each of the 30 entries. The curve starts at the right and runs
  // left by 240 / 30 = 8 an entry, so entry 10 is at 270 - 80 = 190.
  ASSERT_EQ(g.curve.size(), 31u);
  EXPECT_DOUBLE_EQ(g.curve[0].x, right);
  EXPECT_DOUBLE_EQ(g.curve[10].x, right - 10 * W / 30);
  EXPECT_DOUBLE_EQ(g.curve[10].y, base - H);     // the largest reaches the top
  EXPECT_DOUBLE_EQ(g.curve[5].y, base - H / 2);  // entry 5 at half
  // Six entries make a minute, so the labels 0 to 5 are whole minutes, 48 units apart.
  ASSERT_EQ(g.ticks.size(), 6u);
  EXPECT_EQ(g.ticks[0].label, "0");
  EXPECT_DOUBLE_EQ(g.ticks[1].x, right - 6 * W / 30);
  EXPECT_EQ(g.ticks[5].label, "5");
  ASSERT_TRUE(g.marker);
  EXPECT_DOUBLE_EQ(g.marker->x, right - 5 * W / 30);
  // Entry 5 is half the highest, so the curve there is at 175 - 37.5 = 137.5. The marker reaches
  // 10 past the curve and 10 below the baseline, from 127.5 to 185.
  EXPECT_DOUBLE_EQ(g.marker->top, base - H / 2 - 10);
  EXPECT_DOUBLE_EQ(g.marker->bottom, base + 10);
  // At the highest point the marker would be taller than H: it starts at the point.
  const ChartGeometry high = chartGeometry(values, 10.0, Wc, Hc, top);
  ASSERT_TRUE(high.marker);
  EXPECT_DOUBLE_EQ(high.marker->top, base - H);

  // Only steps 1 to 30 lie on the chart; just outside either end there is no marker, nor is there
  // one without a step.
  for (double under : {0.0, 31.0, 61.0})
    EXPECT_FALSE(chartGeometry(values, under, Wc, Hc, top).marker) << under;
  EXPECT_FALSE(chartGeometry(values, std::nullopt, Wc, Hc, top).marker);

  // All zero: a flat curve on the baseline. A short list ends early on the same 30-step scale.
  const ChartGeometry flat = chartGeometry(std::vector<double>(30, 0), 3.0, Wc, Hc, top);
  // With every count zero there is no largest value to scale by, and the points must still come
  // out as proper numbers.
  ASSERT_EQ(flat.curve.size(), 31u);
  for (const auto& p : flat.curve) EXPECT_DOUBLE_EQ(p.y, base);
  const ChartGeometry shortList = chartGeometry({1, 2, 3}, 20.0, Wc, Hc, top);
  ASSERT_EQ(shortList.curve.size(), 4u);
  EXPECT_DOUBLE_EQ(shortList.curve[3].x, right - 3 * W / 30);
  ASSERT_TRUE(shortList.marker);  // past the list: on the baseline
  // A step with no entry counts as zero height, so the marker's top is 175 - 10 = 165.
  EXPECT_DOUBLE_EQ(shortList.marker->top, base - 10);
  // An empty list still leaves the starting point.
  EXPECT_TRUE(chartGeometry({}, 3.0, Wc, Hc, top).curve.size() == 1);
}

}  // namespace
}  // namespace tr::scenes
