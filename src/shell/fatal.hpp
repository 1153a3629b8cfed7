// Programming errors: the program stops with a fixed message ("Attempt to modify constant",
// "Not an API", ...). Failures from outside (network, files, input) are never reported this way.
#pragma once

#include <string_view>

namespace tr::shell {

// Writes the message to the standard error and aborts the process.
[[noreturn]] void stopProgram(std::string_view message);

}  // namespace tr::shell
