// "tessarune-server day [DATE]": one day's puzzle and figures, read from the database, as text for an
// operator's terminal.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace tr::gameserver {

// Throws StoreError when the database cannot be read.
std::string dayReport(const std::string& databaseUrl, std::int64_t dayId,
                      const std::optional<std::filesystem::path>& countriesPath);

// "2026-07-15" for a day id.
std::string dateText(std::int64_t dayId);

}  // namespace tr::gameserver
