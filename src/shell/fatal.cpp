/*
 * Prints the message with an explicit length, as a string_view need not be null-terminated, then
 * aborts.
 */
#include "shell/fatal.hpp"

#include <cstdio>
#include <cstdlib>

namespace tr::shell {

void stopProgram(std::string_view message) {
  std::fprintf(stderr, "%.*s\n", static_cast<int>(message.size()), message.data());
  std::fflush(stderr);
  std::abort();
}

}  // namespace tr::shell
