// A thin layer over one database connection (SQLite or PostgreSQL): the same prepared statements,
// bound values and text results on both, so the store is written once.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace tr::gameserver {

using SqlValue = std::variant<std::int64_t, std::string>;
using SqlRow = std::vector<std::optional<std::string>>;
using SqlRows = std::vector<SqlRow>;

enum class SqlDialect { kSqlite, kPostgres };

class SqlConnection {
 public:
  virtual ~SqlConnection() = default;
  virtual SqlDialect dialect() const = 0;
  // Runs fixed SQL (transaction control, schema). Throws StoreError.
  virtual void exec(const std::string& sql) = 0;
  // Prepares a statement under an id; '?' marks each parameter.
  virtual void prepare(int id, const std::string& sql) = 0;
  // Runs a prepared statement; rows come back as text. Throws StoreError.
  virtual SqlRows run(int id, const std::vector<SqlValue>& params) = 0;
  // Runs unprepared SQL with parameters (migrations and tools only).
  virtual SqlRows query(const std::string& sql, const std::vector<SqlValue>& params) = 0;
  // False once the link to the database is broken.
  virtual bool healthy() const = 0;
  // SQLite: from now on this connection's commits leave checkpoints to others, and logBytes() is
  // what the write-ahead log held after its last commit. PostgreSQL: nothing, and no figure.
  virtual void watchLog() {}
  virtual std::optional<std::int64_t> logBytes() const { return std::nullopt; }
};

std::unique_ptr<SqlConnection> openSqlite(const std::string& path);
std::unique_ptr<SqlConnection> openPostgres(const std::string& url);

// Runs `work` between BEGIN (IMMEDIATE on SQLite, so the write lock is taken up front) and COMMIT;
// rolls back and rethrows when it throws.
void inTransaction(SqlConnection& connection, const std::function<void()>& work);

std::int64_t cellInt(const SqlRow& row, std::size_t column);
std::string cellText(const SqlRow& row, std::size_t column);

}  // namespace tr::gameserver
