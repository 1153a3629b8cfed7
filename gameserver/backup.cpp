#include "gameserver/backup.hpp"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>

namespace tr::gameserver {

namespace {

struct Closer {
  void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using Database = std::unique_ptr<sqlite3, Closer>;

Database open(const std::filesystem::path& path, int flags) {
  sqlite3* db = nullptr;
  const int rc = sqlite3_open_v2(path.c_str(), &db, flags, nullptr);
  Database owned(db);
  if (rc != SQLITE_OK)
    throw std::runtime_error("cannot open " + path.string() + ": " +
                             (db ? sqlite3_errmsg(db) : sqlite3_errstr(rc)));
  sqlite3_busy_timeout(db, 5000);
  return owned;
}

void exec(sqlite3* db, const std::string& sql) {
  char* error = nullptr;
  if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
    const std::string text = error ? error : sqlite3_errmsg(db);
    sqlite3_free(error);
    throw std::runtime_error(sql + ": " + text);
  }
}

std::string firstCell(sqlite3* db, const std::string& sql) {
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK)
    throw std::runtime_error(sql + ": " + sqlite3_errmsg(db));
  std::string out;
  if (sqlite3_step(statement) == SQLITE_ROW) {
    const auto* text = sqlite3_column_text(statement, 0);
    out = text ? reinterpret_cast<const char*>(text) : "";
  }
  sqlite3_finalize(statement);
  return out;
}

void syncPath(const std::filesystem::path& path, int flags) {
  const int fd = ::open(path.c_str(), flags | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

BackupResult backupSqlite(const std::filesystem::path& source, const std::filesystem::path& target) {
  const auto started = std::chrono::steady_clock::now();
  std::error_code ec;
  if (!std::filesystem::is_regular_file(source, ec))
    throw std::runtime_error("no database at " + source.string());
  if (std::filesystem::exists(target, ec) || std::filesystem::is_symlink(target, ec))
    throw std::runtime_error(target.string() + " exists already; a backup never overwrites a file");
  // The copy is made beside the target under a name of its own, created 0600 whatever the umask,
  // and linked to the target only once it is whole and checked.
  const std::filesystem::path partial = target.string() + ".partial";
  const int fd = ::open(partial.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) throw std::runtime_error("cannot create " + partial.string() + ": " + std::strerror(errno));
  ::fchmod(fd, 0600);
  ::close(fd);
  auto discard = [&] {
    std::filesystem::remove(partial, ec);
    std::filesystem::remove(partial.string() + "-journal", ec);
  };
  try {
    {
      // Read-write without create: never makes a database where there was none; writes nothing.
      Database from = open(source, SQLITE_OPEN_READWRITE);
      Database to = open(partial, SQLITE_OPEN_READWRITE);
      sqlite3_backup* backup = sqlite3_backup_init(to.get(), "main", from.get(), "main");
      if (!backup) throw std::runtime_error(std::string("backup: ") + sqlite3_errmsg(to.get()));
      // All pages in one step: one read transaction, so the copy is the database at one moment; in WAL
      // mode that transaction does not hold up the server's writer.
      int rc = SQLITE_OK;
      for (int tries = 0; tries < 200; ++tries) {
        rc = sqlite3_backup_step(backup, -1);
        if (rc != SQLITE_BUSY && rc != SQLITE_LOCKED) break;
        sqlite3_sleep(50);
      }
      sqlite3_backup_finish(backup);
      if (rc != SQLITE_DONE) throw std::runtime_error(std::string("backup: ") + sqlite3_errstr(rc));
      // One self-contained file: the copy keeps no write-ahead log beside it.
      exec(to.get(), "PRAGMA journal_mode=DELETE");
      const std::string check = firstCell(to.get(), "PRAGMA integrity_check");
      if (check != "ok") throw std::runtime_error("the copy failed its integrity check: " + check);
    }
    syncPath(partial, O_RDONLY);
    // link() refuses an existing name, so a file that appeared meanwhile is not replaced either.
    if (::link(partial.c_str(), target.c_str()) != 0)
      throw std::runtime_error("cannot create " + target.string() + ": " + std::strerror(errno));
    std::filesystem::remove(partial, ec);
    syncPath(target.parent_path().empty() ? "." : target.parent_path(), O_RDONLY | O_DIRECTORY);
  } catch (...) {
    discard();
    throw;
  }
  BackupResult result;
  result.bytes = static_cast<std::int64_t>(std::filesystem::file_size(target, ec));
  result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  return result;
}

}  // namespace tr::gameserver
