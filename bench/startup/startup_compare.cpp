// Start-up of the game in a window against the bare SDL2 program (bare_startup) loading the same
// sheets, side by side in one run: each program is started afresh several times at each screen
// size, in turns, and timed from just before it is spawned to its first frame on screen (the
// first SDL_RenderPresent, reported by the first_present shim, so no program is changed for it).
// Prints the medians and each game's ratio to the bare program; "bare-first" is the bare program
// loading only the sheets the loading screen draws, for what is left of the game's own cost.
//
// The game runs as a returning player: a warm-up run per game and size makes its data folder (the
// embedded server's database, the stores) and the first-launch card is marked seen, so every
// timed start opens on the loading screen. Run under an X server larger than the largest window
// (startup.sh starts one).
//
// startup_compare --bare PATH --shim PATH --game NAME=PATH [--game NAME=PATH...] [--rounds N]
//                 [--sizes WxH,WxH] [--assets DIR] [--renderer software|accelerated]
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/content_area.hpp"
#include "platform/image_sheet.hpp"
#include "shell/config.hpp"
#include "ui/graphic_sheets.hpp"
#include "ui/text_styles.hpp"

extern char** environ;

namespace {

namespace fs = std::filesystem;

struct Program {
  std::string name;
  std::string path;          // empty: the bare program
  bool firstScreen = false;  // the bare program with only the sheets the loading screen draws
};

struct Size {
  int width = 0, height = 0;
  std::string text() const { return std::to_string(width) + "x" + std::to_string(height); }
};

std::int64_t monotonicNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// The sheet images the game loaded before its first frame until the loading screen's came first:
// the glyph sheets (no resolution variants) and the image sheets not deferred, at the variant for
// this screen. `firstScreen`: only those the loading screen draws (the glyphs, the background).
std::vector<std::string> startSheets(const std::string& assets, Size size, bool firstScreen) {
  std::vector<std::string> files;
  for (const tr::ui::TextStyleSpec& spec : tr::ui::textStyleSpecs()) {
    const std::string f = assets + "/" + tr::ui::glyphSheetFile("fonts", spec) + ".png";
    if (std::find(files.begin(), files.end(), f) == files.end()) files.push_back(f);
  }
  const auto content = tr::shell::config::contentArea(size.width, size.height);
  const auto area = tr::platform::letterbox(content.width, content.height, size.width, size.height);
  const int best = tr::platform::chooseImageVariant(area.scale).factor;
  for (const tr::ui::SheetFile& sheet : tr::ui::GraphicSheets::gameSheets()) {
    if (sheet.deferred || (firstScreen && sheet.later)) continue;
    for (const tr::platform::ImageVariant& v : tr::platform::kImageVariants) {
      if (v.factor > best) continue;
      const std::string f = tr::platform::variantPath(assets + "/image_sheets/" + sheet.file, v);
      if (fs::is_regular_file(f) || v.factor == 1) {
        files.push_back(f);
        break;
      }
    }
  }
  return files;
}

// Runs argv with the shim until its first frame, then closes it; ms from spawn to that frame, or
// a negative number when it never came.
double timeFirstFrame(const std::vector<std::string>& args, const std::string& shim, const std::string& log) {
  int report[2];
  if (pipe(report) != 0) return -1;
  fcntl(report[0], F_SETFD, FD_CLOEXEC);
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    if (std::strncmp(*e, "LD_PRELOAD=", 11) != 0 && std::strncmp(*e, "TESSARUNE_FIRST_PRESENT_FD=", 27) != 0)
      env.push_back(*e);
  }
  env.push_back("LD_PRELOAD=" + shim);
  env.push_back("TESSARUNE_FIRST_PRESENT_FD=" + std::to_string(report[1]));
  std::vector<char*> envp, argv;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::vector<std::string> argsCopy = args;
  for (std::string& a : argsCopy) argv.push_back(a.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  const std::int64_t t0 = monotonicNs();
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  close(report[1]);
  if (rc != 0) {
    close(report[0]);
    return -1;
  }
  std::string text;
  pollfd p{report[0], POLLIN, 0};
  const std::int64_t deadline = t0 + 30'000'000'000LL;
  while (text.find('\n') == std::string::npos) {
    const int left = static_cast<int>((deadline - monotonicNs()) / 1'000'000);
    if (left <= 0 || poll(&p, 1, left) <= 0) break;
    char buf[128];
    const ssize_t n = read(report[0], buf, sizeof buf);
    if (n <= 0) break;
    text.append(buf, static_cast<std::size_t>(n));
  }
  close(report[0]);
  // Closed as the desktop closes a program; killed if it does not go within ten seconds.
  kill(pid, SIGTERM);
  int status = 0;
  bool gone = false;
  for (int i = 0; i < 1000 && !gone; ++i) {
    gone = waitpid(pid, &status, WNOHANG) == pid;
    if (!gone) usleep(10'000);
  }
  if (!gone) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
  }
  std::istringstream in(text);
  std::string key;
  long long ns = 0;
  if (!(in >> key >> ns) || key != "first_present_ns") return -1;
  return static_cast<double>(ns - t0) / 1e6;
}

// The first-launch card, marked seen, so a timed start is a returning player's.
void markCardSeen(const fs::path& dataDir) {
  const fs::path settings = dataDir / "settings";
  std::vector<std::string> lines;
  std::ifstream in(settings);
  for (std::string line; std::getline(in, line);)
    if (line.rfind("howToPlaySeen##", 0) != 0) lines.push_back(line);
  in.close();
  std::ofstream out(settings, std::ios::trunc);
  for (const std::string& line : lines) out << line << '\n';
  out << "howToPlaySeen##1\n";
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

int usage() {
  std::cerr << "usage: startup_compare --bare PATH --shim PATH --game NAME=PATH [--game NAME=PATH...]\n"
               "                       [--rounds N] [--sizes WxH,WxH] [--assets DIR] [--renderer "
               "software|accelerated]\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string bare, shim, assets = TESSARUNE_ASSET_DIR, renderer = "software";
  std::vector<Program> programs;
  std::vector<Size> sizes = {{320, 480}, {1242, 2688}};
  int rounds = 9;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (i + 1 >= argc) return usage();
    const std::string v = argv[++i];
    if (a == "--bare") {
      bare = v;
    } else if (a == "--shim") {
      shim = fs::absolute(v).string();
    } else if (a == "--game") {
      const auto eq = v.find('=');
      if (eq == std::string::npos) return usage();
      programs.push_back({v.substr(0, eq), fs::absolute(v.substr(eq + 1)).string()});
    } else if (a == "--rounds") {
      rounds = std::max(1, std::atoi(v.c_str()));
    } else if (a == "--assets") {
      assets = v;
    } else if (a == "--renderer") {
      renderer = v;
    } else if (a == "--sizes") {
      sizes.clear();
      std::istringstream list(v);
      for (std::string item; std::getline(list, item, ',');) {
        Size s;
        if (std::sscanf(item.c_str(), "%dx%d", &s.width, &s.height) != 2) return usage();
        sizes.push_back(s);
      }
    } else {
      return usage();
    }
  }
  if (bare.empty() || shim.empty() || programs.empty()) return usage();
  programs.insert(programs.begin(), Program{"bare", ""});
  programs.push_back(Program{"bare-first", "", true});

  const fs::path work = fs::temp_directory_path() / ("tessarune-startup-" + std::to_string(getpid()));
  fs::create_directories(work);
  auto argsFor = [&](const Program& p, Size size, std::size_t index) {
    if (p.path.empty()) {
      std::vector<std::string> a = {bare, std::to_string(size.width), std::to_string(size.height), renderer};
      for (const std::string& f : startSheets(assets, size, p.firstScreen)) a.push_back(f);
      return a;
    }
    const fs::path data = work / (std::to_string(index) + "-" + size.text());
    return std::vector<std::string>{p.path, "--screen", size.text(), "--data-dir", data.string()};
  };

  std::printf("first frame on screen, ms from spawn (median of %d; min-max)\n", rounds);
  bool failed = false;
  for (const Size size : sizes) {
    for (std::size_t i = 1; i < programs.size(); ++i) {  // the warm-up: the data folder, the page cache
      if (programs[i].path.empty()) continue;
      const auto args = argsFor(programs[i], size, i);
      if (timeFirstFrame(args, shim, (work / "warmup.log").string()) < 0) {
        std::cerr << programs[i].name << " did not draw a first frame at " << size.text() << ":\n"
                  << std::ifstream(work / "warmup.log").rdbuf() << '\n';
        return 1;
      }
      markCardSeen(args[4]);
    }
    timeFirstFrame(argsFor(programs[0], size, 0), shim, (work / "warmup.log").string());
    std::vector<std::vector<double>> ms(programs.size());
    for (int r = 0; r < rounds; ++r) {
      for (std::size_t k = 0; k < programs.size(); ++k) {
        const std::size_t i = (k + static_cast<std::size_t>(r)) % programs.size();  // take turns first
        const std::string log = (work / (programs[i].name + ".log")).string();
        const double t = timeFirstFrame(argsFor(programs[i], size, i), shim, log);
        if (t < 0) {
          std::cerr << programs[i].name << " did not draw a first frame at " << size.text() << ":\n"
                    << std::ifstream(log).rdbuf() << '\n';
          failed = true;
          continue;
        }
        ms[i].push_back(t);
      }
    }
    if (ms[0].empty()) continue;
    const double bareMs = median(ms[0]);
    for (std::size_t i = 0; i < programs.size(); ++i) {
      if (ms[i].empty()) continue;
      const auto [lo, hi] = std::minmax_element(ms[i].begin(), ms[i].end());
      std::printf("%-10s %-10s %7.1f ms (%.1f-%.1f)", size.text().c_str(), programs[i].name.c_str(),
                  median(ms[i]), *lo, *hi);
      if (i > 0) std::printf("  %.2fx bare", median(ms[i]) / bareMs);
      if (programs[i].firstScreen) std::printf("  (only the loading screen's sheets)");
      std::printf("\n");
    }
  }
  std::error_code ec;
  fs::remove_all(work, ec);
  return failed ? 1 : 0;
}
