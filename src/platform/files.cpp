#include "platform/files.hpp"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace tr::platform {

namespace fs = std::filesystem;

namespace {

// Relative folders are taken against the working directory once, here: callers join paths onto
// assetsDir() and hand them back to assetPath(), which must not prefix them a second time.
std::string absoluteFolder(std::string dir) {
  if (dir.empty()) return dir;
  std::error_code ec;
  fs::path absolute = fs::absolute(dir, ec);
  return ec ? dir : absolute.lexically_normal().string();
}

}  // namespace

Files::Files(std::string documentsDir, std::string assetsDir)
    : documents_(absoluteFolder(documentsDir.empty() ? defaultDocumentsDir() : std::move(documentsDir))),
      assets_(absoluteFolder(std::move(assetsDir))) {}

std::string Files::defaultDocumentsDir() {
  // Relative values of XDG_DATA_HOME are invalid and are to be ignored.
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg && *xdg && fs::path(xdg).is_absolute()) return (fs::path(xdg) / "tessarune").string();
  const char* home = std::getenv("HOME");
  if (home && *home) return (fs::path(home) / ".local" / "share" / "tessarune").string();
  return (fs::current_path() / "tessarune-data").string();
}

std::string Files::documentPath(const std::string& name) const {
  return (fs::path(documents_) / name).string();
}

std::string Files::assetPath(const std::string& relative) const {
  if (fs::path(relative).is_absolute() || assets_.empty()) return relative;
  return (fs::path(assets_) / relative).string();
}

bool Files::ensureDocumentsDir() const {
  std::error_code ec;
  fs::create_directories(documents_, ec);
  return fs::is_directory(documents_, ec);
}

}  // namespace tr::platform
