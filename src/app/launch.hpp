// Builds the engine a run of the game needs from its command line: the folders, the clock (virtual
// when headless or scripted), the content area for the screen, the device it stands in for, and
// the backend.
#pragma once

#include <memory>
#include <string>

#include "app/command_line.hpp"
#include "platform/runtime.hpp"

namespace tr::app {

// nullptr (and `error`) when a folder cannot be made or the display cannot start.
std::unique_ptr<platform::Runtime> makeRuntime(const AppOptions& options, std::string* error);

}  // namespace tr::app
