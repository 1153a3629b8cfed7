#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <unordered_map>

#include "gameserver/sql.hpp"
#include "gameserver/store.hpp"

namespace tr::gameserver {

namespace {

class SqliteConnection : public SqlConnection {
 public:
  explicit SqliteConnection(const std::string& path) {
    // Created by us, readable by us alone; SQLite gives its log files the same mode as the database.
    if (path != ":memory:" && path.rfind("file:", 0) != 0) {
      const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
      if (fd >= 0) ::close(fd);
    }
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    if (sqlite3_open_v2(path.c_str(), &db_, flags, nullptr) != SQLITE_OK) {
      std::string message = db_ ? sqlite3_errmsg(db_) : "out of memory";
      sqlite3_close(db_);
      db_ = nullptr;
      throw StoreError("cannot open SQLite database " + path + ": " + message);
    }
    sqlite3_busy_timeout(db_, 5000);
    try {
      exec("PRAGMA journal_mode=WAL");
      // Every commit reaches the disk before it returns (one fsync of the log per commit, and the
      // writer commits a whole group at once), so an answer survives a power loss, not only a crash.
      exec("PRAGMA synchronous=FULL");
      exec("PRAGMA cache_size=-16384");
      exec("PRAGMA mmap_size=268435456");
    } catch (...) {
      // A file that is not a database fails here: no destructor runs for a half-made connection.
      sqlite3_close(db_);
      db_ = nullptr;
      throw;
    }
  }

  ~SqliteConnection() override {
    for (auto& [id, stmt] : statements_) sqlite3_finalize(stmt);
    sqlite3_close(db_);
  }

  SqlDialect dialect() const override { return SqlDialect::kSqlite; }
  // A file that could not be written when it was opened gives a read-only connection for good, and
  // a failing disk may leave one unusable: only a connection opened afresh sees the file writable.
  bool healthy() const override { return !broken_ && sqlite3_db_readonly(db_, "main") != 1; }

  void watchLog() override {
    // A hook of our own replaces the checkpoint SQLite would run inside a commit.
    const auto rows = query("PRAGMA page_size", {});
    pageSize_ = rows.empty() ? 4096 : cellInt(rows[0], 0);
    logBytes_ = 0;
    sqlite3_wal_hook(
        db_,
        [](void* self, sqlite3*, const char*, int pages) {
          auto* c = static_cast<SqliteConnection*>(self);
          c->logBytes_ = pages * c->pageSize_;
          return SQLITE_OK;
        },
        this);
  }

  std::optional<std::int64_t> logBytes() const override { return logBytes_; }

  void exec(const std::string& sql) override {
    char* error = nullptr;
    if (const int rc = sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &error); rc != SQLITE_OK) {
      noteFailure(rc);
      std::string message = error ? error : "unknown error";
      sqlite3_free(error);
      throw StoreError("SQLite: " + message);
    }
  }

  void prepare(int id, const std::string& sql) override {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v3(db_, sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr) != SQLITE_OK) {
      throw StoreError(std::string("SQLite prepare: ") + sqlite3_errmsg(db_));
    }
    if (auto old = statements_.find(id); old != statements_.end()) sqlite3_finalize(old->second);
    statements_[id] = stmt;
  }

  SqlRows run(int id, const std::vector<SqlValue>& params) override {
    auto it = statements_.find(id);
    if (it == statements_.end()) throw StoreError("statement not prepared");
    return step(it->second, params);
  }

  SqlRows query(const std::string& sql, const std::vector<SqlValue>& params) override {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) {
      throw StoreError(std::string("SQLite prepare: ") + sqlite3_errmsg(db_));
    }
    try {
      SqlRows rows = step(stmt, params);
      sqlite3_finalize(stmt);
      return rows;
    } catch (...) {
      sqlite3_finalize(stmt);
      throw;
    }
  }

 private:
  SqlRows step(sqlite3_stmt* stmt, const std::vector<SqlValue>& params) {
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    for (std::size_t i = 0; i < params.size(); ++i) {
      const int index = static_cast<int>(i + 1);
      if (auto* n = std::get_if<std::int64_t>(&params[i])) {
        sqlite3_bind_int64(stmt, index, *n);
      } else {
        const auto& text = std::get<std::string>(params[i]);
        sqlite3_bind_text(stmt, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
      }
    }
    SqlRows rows;
    for (;;) {
      const int rc = sqlite3_step(stmt);
      if (rc == SQLITE_DONE) break;
      if (rc != SQLITE_ROW) {
        noteFailure(rc);
        std::string message = sqlite3_errmsg(db_);
        sqlite3_reset(stmt);
        throw StoreError("SQLite: " + message);
      }
      const int columns = sqlite3_column_count(stmt);
      SqlRow row(static_cast<std::size_t>(columns));
      for (int c = 0; c < columns; ++c) {
        if (sqlite3_column_type(stmt, c) == SQLITE_NULL) continue;
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, c));
        row[static_cast<std::size_t>(c)] =
            std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(stmt, c)));
      }
      rows.push_back(std::move(row));
    }
    sqlite3_reset(stmt);
    return rows;
  }

  void noteFailure(int rc) {
    switch (rc & 0xff) {
      case SQLITE_READONLY:
      case SQLITE_IOERR:
      case SQLITE_CANTOPEN:
      case SQLITE_CORRUPT:
      case SQLITE_NOTADB:
        broken_ = true;
        break;
      default:
        break;
    }
  }

  sqlite3* db_ = nullptr;
  std::unordered_map<int, sqlite3_stmt*> statements_;
  bool broken_ = false;
  std::optional<std::int64_t> logBytes_;  // once watched
  std::int64_t pageSize_ = 4096;
};

}  // namespace

std::unique_ptr<SqlConnection> openSqlite(const std::string& path) {
  return std::make_unique<SqliteConnection>(path);
}

void inTransaction(SqlConnection& connection, const std::function<void()>& work) {
  connection.exec(connection.dialect() == SqlDialect::kSqlite ? "BEGIN IMMEDIATE" : "BEGIN");
  try {
    work();
    connection.exec("COMMIT");
  } catch (...) {
    try {
      connection.exec("ROLLBACK");
    } catch (...) {
      // The connection is gone; the database drops the transaction itself.
    }
    throw;
  }
}

std::int64_t cellInt(const SqlRow& row, std::size_t column) {
  if (column >= row.size() || !row[column]) return 0;
  return std::stoll(*row[column]);
}

std::string cellText(const SqlRow& row, std::size_t column) {
  if (column >= row.size() || !row[column]) return {};
  return *row[column];
}

}  // namespace tr::gameserver
