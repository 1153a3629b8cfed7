// `tessarune-server backup PATH`: an online copy of the SQLite database, consistent at one moment,
// taken while the server keeps writing. PostgreSQL has pg_dump for this.
#pragma once

#include <cstdint>
#include <filesystem>

namespace tr::gameserver {

struct BackupResult {
  std::int64_t bytes = 0;
  double seconds = 0;
};

// Copies the database at `source` to `target` with SQLite's backup API in one read transaction (the
// server's writes go on meanwhile, the copy holds none of those after its start), checks the copy's
// integrity and only then puts it at `target`, a single file (no log beside it), mode 0600. Refuses
// to overwrite an existing `target`. Throws std::runtime_error with the cause.
BackupResult backupSqlite(const std::filesystem::path& source, const std::filesystem::path& target);

}  // namespace tr::gameserver
