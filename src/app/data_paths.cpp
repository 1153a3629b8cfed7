#include "app/data_paths.hpp"

#include <algorithm>
#include <system_error>

namespace tr::app {
namespace fs = std::filesystem;

namespace {

bool isDir(const fs::path& p) {
  std::error_code ec;
  return fs::is_directory(p, ec);
}

bool isFile(const fs::path& p) {
  std::error_code ec;
  return fs::is_regular_file(p, ec);
}

// Whether `path` lies inside `dir` (both made absolute, links resolved where they exist).
bool isInside(const fs::path& path, const fs::path& dir) {
  if (dir.empty() || path.empty()) return false;
  std::error_code ec;
  const fs::path p = fs::weakly_canonical(path, ec);
  if (ec) return false;
  const fs::path d = fs::weakly_canonical(dir, ec);
  if (ec) return false;
  auto [dEnd, pAt] = std::mismatch(d.begin(), d.end(), p.begin(), p.end());
  return dEnd == d.end();
}

}  // namespace

DataLocations builtInDataLocations(const char* argv0) {
  DataLocations where;
  std::error_code ec;
  where.executable = fs::read_symlink("/proc/self/exe", ec);
  if (ec && argv0) where.executable = fs::absolute(argv0, ec);
  where.installedData = TESSARUNE_DATA_FROM_BIN;
  where.buildDir = TESSARUNE_BUILD_DIR;
  where.sourceAssets = TESSARUNE_ASSET_DIR;
  where.sourceBank = TESSARUNE_SOURCE_BANK;
  return where;
}

std::optional<DataPaths> findDataPaths(const AppOptions& o, const DataLocations& where, std::string* error) {
  auto fail = [&](const std::string& message) -> std::optional<DataPaths> {
    if (error) *error = message;
    return std::nullopt;
  };
  const fs::path installed = (where.executable.parent_path() / where.installedData).lexically_normal();
  const bool fromBuild = isInside(where.executable, where.buildDir);
  DataPaths out;

  if (o.assetsDir) {
    if (!isDir(*o.assetsDir)) return fail("no assets folder at " + *o.assetsDir);
    out.assetsDir = *o.assetsDir;
  } else if (isDir(installed / "assets")) {
    out.assetsDir = (installed / "assets").string();
  } else if (fromBuild && isDir(where.sourceAssets)) {
    out.assetsDir = where.sourceAssets.string();
  } else {
    return fail("no assets folder at " + (installed / "assets").string() + " (give one with --assets DIR)");
  }

  if (o.serverUrl) return out;  // the game server of its own has its own bank
  if (o.puzzleBank) {
    if (!isFile(*o.puzzleBank)) return fail("no puzzle bank at " + *o.puzzleBank);
    out.puzzleBank = *o.puzzleBank;
  } else if (isFile(installed / "puzzle_bank.jsonl")) {
    out.puzzleBank = (installed / "puzzle_bank.jsonl").string();
  } else if (fromBuild && isFile(where.sourceBank)) {
    out.puzzleBank = where.sourceBank.string();
  } else {
    return fail("no puzzle bank at " + (installed / "puzzle_bank.jsonl").string() +
                " (give one with --puzzle-bank FILE, or a game server with --server URL)");
  }
  return out;
}

}  // namespace tr::app
