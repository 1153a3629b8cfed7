// The saved window size under a real window manager (openbox on an Xvfb server of the test's
// own): only the normal size is kept, whatever maximises the window or makes it fullscreen, and a
// size the player drags it to is.
#include <SDL.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "backends/sdl/window_size.hpp"
#include "platform/backend.hpp"
#include "platform/content_area.hpp"
#include "test_support.hpp"

extern char** environ;

namespace tr::platform {
namespace {

using sdl::WindowSize;
using sdl::testing::TempDir;

bool onPath(const std::string& tool) {
  return std::system(("command -v " + tool + " >/dev/null 2>&1").c_str()) == 0;
}

pid_t spawn(const std::vector<std::string>& args, const posix_spawn_file_actions_t* actions = nullptr) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  return posix_spawnp(&pid, argv[0], actions, nullptr, argv.data(), environ) == 0 ? pid : -1;
}

void stop(pid_t pid) {
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  waitpid(pid, nullptr, 0);
}

// Runs until `done` or five seconds have passed, pumping the window's events meanwhile (the
// window manager answers through them).
bool pumpUntil(Backend& backend, const ContentArea& area, const std::function<bool()>& done,
               bool* quit = nullptr) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (std::chrono::steady_clock::now() < deadline) {
    for (const BackendEvent& e : backend.pollEvents(area))
      if (quit && e.type == BackendEvent::Type::quit) *quit = true;
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return false;
}

class WindowManager : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* tool : {"Xvfb", "openbox", "wmctrl", "xdotool"})
      if (!onPath(tool)) GTEST_SKIP() << tool << " is not installed (scripts/install-deps.sh installs it)";
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    xvfb_ = spawn(
        {"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "1280x1024x24", "-nolisten", "tcp"},
        &actions);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    ASSERT_GT(xvfb_, 0);
    std::string number;
    char c;
    pollfd given{fds[0], POLLIN, 0};
    while (poll(&given, 1, 10'000) == 1 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    ASSERT_FALSE(number.empty()) << "Xvfb gave no display";
    display_ = ":" + number;
    if (const char* outer = std::getenv("DISPLAY")) outerDisplay_ = outer;
    setenv("DISPLAY", display_.c_str(), 1);
    // The manager has set itself up once it runs its start-up command; a window mapped before that
    // may never be shown (SDL then waits for it for ever).
    const std::string ready = dir_.file("wm-ready");
    wm_ = spawn({"openbox", "--sm-disable", "--startup", "touch " + ready});
    ASSERT_GT(wm_, 0);
    bool up = false;
    for (int i = 0; i < 1000 && !up; ++i) {
      up = std::filesystem::exists(ready) && std::system("timeout 10 wmctrl -m >/dev/null 2>&1") == 0;
      if (!up) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(up) << "openbox did not start";
  }
  void TearDown() override {
    stop(wm_);
    stop(xvfb_);
    // The tests after these in the same process open their windows where they were asked to.
    if (outerDisplay_)
      setenv("DISPLAY", outerDisplay_->c_str(), 1);
    else
      unsetenv("DISPLAY");
  }

  BackendOptions gameWindow() const {
    BackendOptions o;  // as the game opens it (app/launch.cpp)
    o.pixelWidth = 540;
    o.pixelHeight = 960;
    o.softwareRenderer = true;
    o.fitToDisplay = true;
    o.minimumContentWidth = 320;
    o.minimumContentHeight = 569;
    o.windowSizeFile = dir_.file("window");
    o.title = "Tessarune";
    return o;
  }

  TempDir dir_;
  std::string display_;
  std::optional<std::string> outerDisplay_;
  pid_t xvfb_ = -1, wm_ = -1;
};

SDL_Window* newestWindow() {
  SDL_Window* window = nullptr;
  for (Uint32 id = 1; id < 1000; ++id)
    if (SDL_Window* w = SDL_GetWindowFromID(id)) window = w;
  return window;
}

// The X window of this process's newest window, as the window manager knows it.
std::string xid() {
  const std::string command = "timeout 10 xdotool search --pid " + std::to_string(getpid()) + " 2>/dev/null";
  std::string last;
  if (FILE* out = popen(command.c_str(), "r")) {
    char line[64];
    while (std::fgets(line, sizeof line, out)) last = line;
    pclose(out);
  }
  while (!last.empty() && (last.back() == '\n' || last.back() == ' ')) last.pop_back();
  return last;
}

WindowSize sizeOf(SDL_Window* window) {
  WindowSize s;
  SDL_GetWindowSize(window, &s.width, &s.height);
  return s;
}

// What the player (through the window manager) does to the window, and what shows it is done.
struct Step {
  std::string command;  // wmctrl or xdotool, "%w" standing for the window
  std::function<bool(SDL_Window*)> done;
};

Step resizeTo(int w, int h) {
  return {"wmctrl -i -r %w -e 0,-1,-1," + std::to_string(w) + "," + std::to_string(h),
          [w, h](SDL_Window* win) {
            return sizeOf(win) == WindowSize{w, h};
          }};
}
const Step kMaximise{"wmctrl -i -r %w -b add,maximized_vert,maximized_horz",
                     [](SDL_Window* w) { return (SDL_GetWindowFlags(w) & SDL_WINDOW_MAXIMIZED) != 0; }};
const Step kRestore{"wmctrl -i -r %w -b remove,maximized_vert,maximized_horz",
                    [](SDL_Window* w) { return (SDL_GetWindowFlags(w) & SDL_WINDOW_MAXIMIZED) == 0; }};
// Fullscreen as the window manager makes it, which SDL's flags do not show.
const Step kWmFullscreen{"wmctrl -i -r %w -b add,fullscreen", [](SDL_Window* w) {
                           return sizeOf(w) == WindowSize{1280, 1024};
                         }};
// The game's own key for it.
const Step kF11{"xdotool windowactivate --sync %w key --window %w F11", [](SDL_Window* w) {
                  return (SDL_GetWindowFlags(w) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0 &&
                         sizeOf(w) == WindowSize{1280, 1024};
                }};

TEST_F(WindowManager, OnlyTheNormalSizeIsKept) {
  struct Case {
    std::string name;
    std::vector<Step> steps;
    std::optional<WindowSize> kept;
  };
  const std::vector<Case> cases = {
      {"dragged to another size", {resizeTo(400, 700)}, WindowSize{400, 700}},
      {"dragged twice", {resizeTo(400, 700), resizeTo(450, 800)}, WindowSize{450, 800}},
      {"maximised, never resized", {kMaximise}, std::nullopt},
      {"resized, then maximised", {resizeTo(400, 700), kMaximise}, WindowSize{400, 700}},
      {"maximised and back", {resizeTo(400, 700), kMaximise, kRestore}, WindowSize{400, 700}},
      {"fullscreen by the window manager", {resizeTo(400, 700), kWmFullscreen}, WindowSize{400, 700}},
      {"fullscreen by F11", {resizeTo(400, 700), kF11}, WindowSize{400, 700}},
  };
  const ContentArea area = letterbox(320, 569, 540, 960);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::remove(gameWindow().windowSizeFile.c_str());
    std::string error;
    auto backend = makeSdlBackend(gameWindow(), &error);
    ASSERT_TRUE(backend) << error;
    SDL_Window* window = newestWindow();
    ASSERT_TRUE(window);
    std::string id;
    ASSERT_TRUE(pumpUntil(*backend, area, [&] { return !(id = xid()).empty(); }));
    for (const Step& step : c.steps) {
      std::string command = step.command;
      for (std::size_t at; (at = command.find("%w")) != std::string::npos;) command.replace(at, 2, id);
      ASSERT_EQ(std::system(("timeout 10 " + command + " >/dev/null 2>&1").c_str()), 0) << command;
      ASSERT_TRUE(pumpUntil(*backend, area, [&] { return step.done(window); })) << command;
    }
    // Closed from the window manager, as the player closes it.
    bool quit = false;
    ASSERT_EQ(std::system(("timeout 10 wmctrl -i -c " + id).c_str()), 0);
    ASSERT_TRUE(pumpUntil(
        *backend, area, [&] { return quit; }, &quit));
    backend.reset();
    EXPECT_EQ(sdl::readWindowSize(gameWindow().windowSizeFile, {540, 960}), c.kept);

    if (c.kept) {  // and the next window opens at it
      auto again = makeSdlBackend(gameWindow(), &error);
      ASSERT_TRUE(again) << error;
      EXPECT_EQ(sizeOf(newestWindow()), *c.kept);
    }
  }
}

}  // namespace
}  // namespace tr::platform
