// The database schema as numbered migrations, and the statements the store prepares on every
// connection. Both databases get the same tables; counters are kept per shard so that several
// writers never queue behind one hot row.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "gameserver/sql.hpp"

namespace tr::gameserver {

enum Statement : int {
  kInsertDay,
  kSelectDay,
  kInsertStart,
  kSelectStart,
  kAddStarted,
  kInsertCompletion,
  kSelectCompletion,
  kAddCompleted,
  kAddWord,
  kAddStep,
  kAddCountry,
  kSumDay,
  kSumWords,
  kSumSteps,
  kSumCountries,
  kUpsertPush,
  kSelectPush,
};

struct AppliedMigration {
  int version = 0;
  std::string name;
  double seconds = 0;
};
using MigrationLog = std::function<void(const std::string&)>;

// Brings the schema up to the newest version; safe when several servers start at once. Each
// migration applied is logged in one line (to standard error unless `log` is given) once committed.
// Throws StoreError, changing nothing, when the database was stamped by a newer program.
std::vector<AppliedMigration> migrate(SqlConnection& connection, const MigrationLog& log = {});
int currentSchemaVersion(SqlConnection& connection);
int latestSchemaVersion();
// Throws StoreError when `version` is newer than this program's.
void refuseNewerSchema(int version);

struct MigrationState {
  int version = 0;
  std::string name;                                   // empty for a version this program does not know
  std::optional<std::int64_t> appliedAtEpochSeconds;  // nothing while pending
  bool known = true;
};
// Every migration this program knows, applied or pending, and any newer version found stamped.
std::vector<MigrationState> schemaStatus(SqlConnection& connection);
// What `tessarune-server migrate --status` prints.
std::string schemaStatusText(const std::vector<MigrationState>& states);

// One connection to "sqlite:PATH" or "postgresql://..."; throws StoreError.
std::unique_ptr<SqlConnection> openDatabase(const std::string& url);

void prepareStatements(SqlConnection& connection);

}  // namespace tr::gameserver
