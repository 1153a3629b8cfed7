#include <random>

#include "gameserver/sql_store.hpp"

namespace tr::gameserver {

namespace {

constexpr int kPostgresWriters = 8;
constexpr int kPostgresShards = 64;
constexpr int kPostgresReaders = 10;
constexpr int kSqliteReaders = 64;

}  // namespace

std::unique_ptr<Store> openStore(const std::string& databaseUrl, int readConnections) {
  if (databaseUrl.rfind("sqlite:", 0) == 0) {
    const std::string path = databaseUrl.substr(7);
    if (path.empty()) throw StoreError("no SQLite file named in " + databaseUrl);
    SqlStoreOptions options;
    options.writers = 1;
    options.maxReaders = readConnections > 0 ? readConnections : kSqliteReaders;
    return std::make_unique<SqlStore>([path] { return openSqlite(path); }, options);
  }
  if (databaseUrl.rfind("postgresql://", 0) == 0 || databaseUrl.rfind("postgres://", 0) == 0) {
    SqlStoreOptions options;
    options.writers = kPostgresWriters;
    options.maxReaders = readConnections > 0 ? readConnections : kPostgresReaders;
    // Servers sharing a database start their writers at different shards, so they rarely meet on a row.
    std::random_device seed;
    options.shardBase = static_cast<int>(seed() % (kPostgresShards - kPostgresWriters + 1));
    return std::make_unique<SqlStore>([databaseUrl] { return openPostgres(databaseUrl); }, options);
  }
  throw StoreError("database must be sqlite:PATH or postgresql://...");
}

}  // namespace tr::gameserver
