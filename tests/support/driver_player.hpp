// The game under its driver, as the end-to-end runs play it: the program with commands written as
// the test goes and its trace in a file, and small readers of the trace (patterns, the last dump's
// objects by frame or name, the answer a player who knows the word list would type).
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "bank_answers.hpp"

namespace tr::testing {

namespace driver {

namespace fs = std::filesystem;

// The program under its driver with commands written as the test goes, its trace in a file.
class Player {
 public:
  Player(const fs::path& dir, const std::string& args) : trace_(dir / "trace.txt") {
    const std::string command = std::string(TESSARUNE_BINARY_DIR) +
                                "/src/app/tessarune --headless --script - " + args + " > " + trace_.string() +
                                " 2>&1";
    pipe_ = ::popen(command.c_str(), "w");
  }
  ~Player() {
    if (pipe_) {
      send("quit");
      ::pclose(pipe_);
    }
  }
  void send(const std::string& commands) {
    std::fputs((commands + "\n").c_str(), pipe_);
    std::fflush(pipe_);
  }
  // Asks for a marker and waits (in real time, bounded) until the driver has got that far.
  std::vector<std::string> sync() {
    const std::string marker = "sync" + std::to_string(++syncs_);
    send("settle\nscene\necho " + marker);
    for (int i = 0; i < 600; ++i) {
      auto lines = read();
      if (std::any_of(lines.begin(), lines.end(),
                      [&](const std::string& l) { return l.find(" echo " + marker) != std::string::npos; }))
        return lines;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ADD_FAILURE() << "the driver did not get to " << marker;
    return read();
  }
  std::vector<std::string> read() const {
    std::ifstream in(trace_);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  std::vector<std::string> since(std::size_t from) const {
    auto lines = read();
    return {lines.begin() + static_cast<long>(std::min(from, lines.size())), lines.end()};
  }

 private:
  fs::path trace_;
  FILE* pipe_ = nullptr;
  int syncs_ = 0;
};

inline bool has(const std::vector<std::string>& lines, const std::string& pattern) {
  const std::regex re(pattern);
  return std::any_of(lines.begin(), lines.end(), [&](const auto& l) { return std::regex_search(l, re); });
}

struct Shown {
  std::string frame;
  double x, y;  // centre
};

// The objects of the last dump in `lines`, by the frame they draw or their name.
inline std::vector<Shown> lastDump(const std::vector<std::string>& lines) {
  static const std::regex label(R"x("(?:frame|name)":"([^"]+)")x");
  auto number = [](const std::string& l, const std::string& key) {
    std::smatch m;
    std::regex_search(l, m, std::regex("\"" + key + "\":(-?[\\d.]+)"));
    return m.empty() ? 0.0 : std::stod(m[1].str());
  };
  std::vector<Shown> out;
  std::string stamp;
  for (const auto& l : lines) {
    std::smatch m;
    if (l.find(" dump {") == std::string::npos || !std::regex_search(l, m, label)) continue;
    const std::string t = l.substr(0, l.find(' '));
    if (t != stamp) out.clear(), stamp = t;
    out.push_back(
        {m[1].str(), number(l, "x") + number(l, "width") / 2, number(l, "y") + number(l, "height") / 2});
  }
  return out;
}

inline std::optional<Shown> find(const std::vector<Shown>& shown, const std::string& frame) {
  for (const auto& s : shown)
    if (s.frame == frame) return s;
  return std::nullopt;
}

// The answer for the tiles' letters, as a player who knows the word list would find it.
inline std::string answerFor(const std::vector<Shown>& shown) {
  std::string letters;
  for (const auto& s : shown)
    if (s.frame.rfind("tile ", 0) == 0) letters += s.frame[5];
  return letters.size() == 7 ? bankAnswerFor(letters) : "";
}

inline std::string keysFor(const std::string& word) {
  std::string out;
  for (char c : word) out += std::string("key ") + c + "\nadvance 100\n";
  return out + "advance 300\nkey Return\nadvance 100\nsettle\nadvance 500\nsettle\nadvance 500";
}

inline std::string tapAt(const Shown& s) { return "tap " + std::to_string(s.x) + " " + std::to_string(s.y); }

}  // namespace driver

}  // namespace tr::testing
