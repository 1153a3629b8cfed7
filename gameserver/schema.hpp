// The database schema as numbered migrations, and the statements the store prepares on every
// connection. Both databases get the same tables; counters are kept per shard so that several
// writers never queue behind one hot row.
#pragma once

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

// Brings the schema up to the newest version; safe when several servers start at once.
void migrate(SqlConnection& connection);
int currentSchemaVersion(SqlConnection& connection);
int latestSchemaVersion();

void prepareStatements(SqlConnection& connection);

}  // namespace tr::gameserver
