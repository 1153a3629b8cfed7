/*
 * Joins a directory and a relative path, adding a slash only when the directory lacks one.
 */
#include "ui/image_loader.hpp"

namespace tr::ui {

std::string joinPath(const std::string& dir, const std::string& relative) {
  if (dir.empty() || (!relative.empty() && relative[0] == '/')) return relative;
  if (dir.back() == '/') return dir + relative;
  return dir + "/" + relative;
}

}  // namespace tr::ui
