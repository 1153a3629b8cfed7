// The display's dots per inch, for the first window's size: SDL's answer, else on X11 what the
// desktop sets (Xft.dpi) or the screen's physical size says. X11 is looked up at run time, so the
// game needs no X library to build or to run elsewhere.
#pragma once

#include <optional>

namespace tr::platform::sdl {

// Horizontal dpi of display 0 (SDL video must be running); nullopt when nobody knows.
std::optional<double> displayDpi();

}  // namespace tr::platform::sdl
