// The program under its scripted driver with each --adverts behaviour, against the embedded
// server: the advert calls and events the game scene's show causes, as the trace lists them.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "support/game_run.hpp"
#include "support/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;

const std::string kGoogleId = "1048576001234567_4194304001234567";

class AdvertsDriverRun : public ::testing::Test {
 protected:
  // The trace's advert lines, and the exit code.
  std::vector<std::string> run(const std::string& adverts, const std::string& script, int* exitCode,
                               std::string* errors = nullptr) {
    const auto run = tr::testing::runGame(
        dir_, script,
        "--data-dir " + (dir_ / "data").string() +
            " --clock 2025-07-15T03:30:00Z --device-id device-1 --platform Android" + " --adverts " + adverts,
        true);
    *exitCode = run.exitCode;
    if (errors) *errors = run.errors;
    std::vector<std::string> lines;
    for (const std::string& line : run.lines)
      if (line.find(" advert ") != std::string::npos) lines.push_back(line);
    return lines;
  }

  tr::testing::TempDir temp_;
  const fs::path& dir_ = temp_.path();
};

const std::string kToTheGame = "advance 500\nsettle\nadvance 200\nsettle\n";

TEST_F(AdvertsDriverRun, OnInitialisesAtTheGamesShowAndLoadsAfterTheReport) {
  int code = -1;
  const auto lines = run("on", kToTheGame + "advance 100\nquit\n", &code);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(lines, (std::vector<std::string>{"700 advert init testDevices=none", "700 advert event init",
                                             "700 advert load interstitial " + kGoogleId,
                                             "700 advert event loaded interstitial " + kGoogleId}));
}

TEST_F(AdvertsDriverRun, OffNeverReportsSoNothingLoads) {
  int code = -1;
  const auto lines = run("off", kToTheGame + "advance 60000\nquit\n", &code);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(lines, (std::vector<std::string>{"700 advert init testDevices=none"}));
}

TEST_F(AdvertsDriverRun, FailingLoadsAreRetriedByTheirCodes) {
  int code = -1;
  std::string errors;
  const auto lines = run("fail:1001,1203", kToTheGame + "advance 61000\nquit\n", &code, &errors);
  EXPECT_EQ(code, 0);
  // The device log has each error, in a build without --test too.
  int logged = 0;
  for (std::size_t at = 0; (at = errors.find("ADVERT ERROR: {", at)) != std::string::npos; ++at) ++logged;
  EXPECT_EQ(logged, 3) << errors;
  const std::string error = " advert event error house advert load failed, error codes 1001 1203";
  EXPECT_EQ(lines,
            (std::vector<std::string>{"700 advert init testDevices=none", "700 advert event init",
                                      "700 advert load interstitial " + kGoogleId, "700" + error,
                                      "30700 advert load interstitial " + kGoogleId, "30700" + error,
                                      "60700 advert load interstitial " + kGoogleId, "60700" + error}));
}

TEST_F(AdvertsDriverRun, ABadSettingStopsWithAClearError) {
  int code = -1;
  std::string errors;
  const auto lines = run("fail:", "quit\n", &code, &errors);
  EXPECT_NE(code, 0);
  EXPECT_TRUE(lines.empty());
  EXPECT_NE(errors.find("--adverts: expected on, off or fail:CODE[,CODE...], got fail:"), std::string::npos)
      << errors;
}

}  // namespace
