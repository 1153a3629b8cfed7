#include "server/record_checks.hpp"

namespace tr::server {

ParamValue currentIdParam(const std::optional<shell::Puzzle>& puzzle) {
  return ParamValue(puzzle ? puzzle->id : std::int64_t{-1});
}

}  // namespace tr::server
