// The scripted driver: plays the game from commands, one a line, and writes a trace, one event a
// line, each starting with the virtual time in milliseconds. How our end-to-end tests play the game
// and how anyone can reproduce a bug without a phone.
#pragma once

#include <functional>
#include <iosfwd>
#include <string>

#include "platform/runtime.hpp"

namespace tr::app {

class Driver {
 public:
  Driver(platform::Runtime& runtime, std::ostream& out);

  // Hooks the trace into scene changes, sounds and requests.
  void attachTrace();

  // Runs one command; false once the script asked to quit.
  bool run(const std::string& line);
  // Runs commands until the end of the stream or `quit`.
  void runScript(std::istream& in);

  void trace(const std::string& text);  // "<ms> <text>"

  double settleDefaultMs = 5000;
  std::function<void()> onClockChanged;  // after a `clock` command

 private:
  void advance(double ms);
  void settle(double maxMs);
  void touch(platform::TouchPhase phase, double x, double y, int id = 0);
  void drag(double x1, double y1, double x2, double y2, double ms);
  void listTexts();
  void dump();

  platform::Runtime& rt_;
  std::ostream& out_;
};

}  // namespace tr::app
