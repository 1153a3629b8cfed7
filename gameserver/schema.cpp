#include "gameserver/schema.hpp"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "gameserver/clock.hpp"
#include "gameserver/log.hpp"
#include "gameserver/store.hpp"

namespace tr::gameserver {

namespace {

struct Migration {
  int version;
  std::string name;                     // for the log line and `migrate --status`
  std::vector<std::string> statements;  // "{WITHOUT_ROWID}" is SQLite's clustered-table suffix
};

const std::vector<Migration>& migrations() {
  static const std::vector<Migration> all = {
      {1,
       "days, starts, completions and their counters, push registrations",
       {
           "CREATE TABLE days (day_id BIGINT PRIMARY KEY, puzzle TEXT NOT NULL, fixed_at BIGINT NOT NULL)",
           "CREATE TABLE starts (day_id BIGINT NOT NULL, device_id TEXT NOT NULL, started_at BIGINT NOT NULL,"
           " country TEXT NOT NULL, PRIMARY KEY (day_id, device_id)){WITHOUT_ROWID}",
           "CREATE TABLE completions (day_id BIGINT NOT NULL, device_id TEXT NOT NULL, word_index INTEGER "
           "NOT NULL,"
           " seconds BIGINT NOT NULL, country TEXT NOT NULL, completed_at BIGINT NOT NULL,"
           " PRIMARY KEY (day_id, device_id)){WITHOUT_ROWID}",
           "CREATE TABLE day_counts (day_id BIGINT NOT NULL, shard INTEGER NOT NULL, started BIGINT NOT NULL,"
           " completed BIGINT NOT NULL, PRIMARY KEY (day_id, shard))",
           "CREATE TABLE word_counts (day_id BIGINT NOT NULL, word_index INTEGER NOT NULL, shard INTEGER NOT "
           "NULL,"
           " n BIGINT NOT NULL, PRIMARY KEY (day_id, word_index, shard))",
           "CREATE TABLE step_counts (day_id BIGINT NOT NULL, step INTEGER NOT NULL, shard INTEGER NOT NULL,"
           " n BIGINT NOT NULL, PRIMARY KEY (day_id, step, shard))",
           "CREATE TABLE country_counts (day_id BIGINT NOT NULL, country TEXT NOT NULL, shard INTEGER NOT "
           "NULL,"
           " n BIGINT NOT NULL, PRIMARY KEY (day_id, country, shard))",
           "CREATE TABLE push_registrations (device_id TEXT PRIMARY KEY, push_id TEXT NOT NULL,"
           " platform TEXT NOT NULL, tz_offset_seconds BIGINT NOT NULL, minutes INTEGER NOT NULL,"
           " updated_at BIGINT NOT NULL)",
       }},
      // Reminders: when in the UTC day a device's local midnight plus its MINUTES falls (the operator's
      // reminder time is added when planning), whether the push service called its identifier invalid,
      // and one claim per device and day, written before the send.
      {2,
       "reminders: due seconds, invalid identifiers, claims",
       {
           "ALTER TABLE push_registrations ADD COLUMN due_second INTEGER NOT NULL DEFAULT 0",
           "UPDATE push_registrations SET due_second ="
           " ((minutes * 60 - tz_offset_seconds) % 86400 + 86400) % 86400",
           "ALTER TABLE push_registrations ADD COLUMN invalid_at BIGINT",
           "CREATE INDEX push_registrations_due ON push_registrations (due_second)",
           "CREATE TABLE reminder_claims (day_id BIGINT NOT NULL, device_id TEXT NOT NULL, push_id TEXT NOT "
           "NULL,"
           " platform TEXT NOT NULL, state INTEGER NOT NULL, attempts INTEGER NOT NULL, claimed_by TEXT NOT "
           "NULL,"
           " lease_until BIGINT NOT NULL, updated_at BIGINT NOT NULL, PRIMARY KEY (day_id, device_id))"
           "{WITHOUT_ROWID}",
           "CREATE INDEX reminder_claims_open ON reminder_claims (day_id, state, lease_until)",
       }},
      // Planning walks the registrations in (due_second, device_id) order and goes on from where its
      // last claim stopped, so the index holds both.
      {3,
       "reminders: registrations indexed by due second and device",
       {
           "CREATE INDEX push_registrations_due_device ON push_registrations (due_second, device_id)",
           "DROP INDEX push_registrations_due",
       }},
  };
  return all;
}

std::string forDialect(std::string sql, SqlDialect dialect) {
  const std::string token = "{WITHOUT_ROWID}";
  if (auto at = sql.find(token); at != std::string::npos) {
    sql.replace(at, token.size(), dialect == SqlDialect::kSqlite ? " WITHOUT ROWID" : "");
  }
  return sql;
}

}  // namespace

int latestSchemaVersion() { return migrations().back().version; }

int currentSchemaVersion(SqlConnection& connection) {
  auto rows = connection.query("SELECT COALESCE(MAX(version), 0) FROM schema_migrations", {});
  return rows.empty() ? 0 : static_cast<int>(cellInt(rows[0], 0));
}

void refuseNewerSchema(int current) {
  if (current <= latestSchemaVersion()) return;
  // A newer server changed tables this one does not know; writing to them could break its data.
  throw StoreError("the database's schema is version " + std::to_string(current) + ", newer than this " +
                   "program's " + std::to_string(latestSchemaVersion()) +
                   ": run the tessarune-server that migrated it (or a newer one)");
}

std::vector<AppliedMigration> migrate(SqlConnection& connection, const MigrationLog& log) {
  const bool sqlite = connection.dialect() == SqlDialect::kSqlite;
  std::vector<AppliedMigration> applied;
  inTransaction(connection, [&] {
    applied.clear();  // a transaction tried again starts over
    // One server migrates at a time; the others wait here and then find nothing left to do.
    if (!sqlite) connection.exec("SELECT pg_advisory_xact_lock(7261524)");
    connection.exec(
        "CREATE TABLE IF NOT EXISTS schema_migrations (version INTEGER PRIMARY KEY, applied_at BIGINT NOT "
        "NULL)");
    const int current = currentSchemaVersion(connection);
    refuseNewerSchema(current);
    for (const auto& migration : migrations()) {
      if (migration.version <= current) continue;
      const auto started = std::chrono::steady_clock::now();
      for (const auto& sql : migration.statements) connection.exec(forDialect(sql, connection.dialect()));
      connection.query(sqlite ? "INSERT INTO schema_migrations (version, applied_at) VALUES (?, "
                                "CAST(strftime('%s','now') AS INTEGER))"
                              : "INSERT INTO schema_migrations (version, applied_at) VALUES (?, "
                                "CAST(EXTRACT(EPOCH FROM now()) AS BIGINT))",
                       {static_cast<std::int64_t>(migration.version)});
      applied.push_back({migration.version, migration.name,
                         std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count()});
    }
  });
  // Logged once committed, so a line never names a migration that was rolled back.
  for (const auto& m : applied) {
    char ms[32];
    std::snprintf(ms, sizeof(ms), "%.0f ms", m.seconds * 1000);
    const std::string line = "tessarune-server: schema: applied migration " + std::to_string(m.version) +
                             " (" + m.name + ") in " + ms;
    if (log) {
      log(line);
    } else {
      logLine(LogPriority::kInfo, line);
    }
  }
  return applied;
}

std::vector<MigrationState> schemaStatus(SqlConnection& connection) {
  const bool sqlite = connection.dialect() == SqlDialect::kSqlite;
  const auto table = connection.query(
      sqlite ? "SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name = 'schema_migrations'"
             : "SELECT COUNT(*) FROM information_schema.tables WHERE table_schema = current_schema()"
               " AND table_name = 'schema_migrations'",
      {});
  std::map<int, std::int64_t> stamped;
  if (!table.empty() && cellInt(table[0], 0) > 0) {
    for (const auto& row :
         connection.query("SELECT version, applied_at FROM schema_migrations ORDER BY version", {}))
      stamped[static_cast<int>(cellInt(row, 0))] = cellInt(row, 1);
  }
  std::vector<MigrationState> out;
  for (const auto& migration : migrations()) {
    MigrationState state{migration.version, migration.name, std::nullopt, true};
    if (auto at = stamped.find(migration.version); at != stamped.end())
      state.appliedAtEpochSeconds = at->second;
    out.push_back(state);
  }
  // Versions stamped by a newer program: named by number only, this one does not know them.
  for (const auto& [version, at] : stamped) {
    if (version > latestSchemaVersion()) out.push_back({version, "", at, false});
  }
  return out;
}

std::string schemaStatusText(const std::vector<MigrationState>& states) {
  int current = 0;
  for (const auto& s : states) {
    if (s.appliedAtEpochSeconds) current = std::max(current, s.version);
  }
  std::string out = "schema version " + std::to_string(current) + " (this program knows up to " +
                    std::to_string(latestSchemaVersion()) + ")\n";
  int pending = 0;
  for (const auto& s : states) {
    char head[32];
    std::snprintf(head, sizeof(head), "  %3d  ", s.version);
    out += head;
    if (!s.known) {
      out += "unknown to this program, applied " + utcMomentText(*s.appliedAtEpochSeconds) + "\n";
    } else if (s.appliedAtEpochSeconds) {
      out += "applied " + utcMomentText(*s.appliedAtEpochSeconds) + "  " + s.name + "\n";
    } else {
      ++pending;
      out += "pending                        " + s.name + "\n";
    }
  }
  if (current > latestSchemaVersion()) {
    out += "newer than this program: it refuses to serve this database\n";
  } else if (pending > 0) {
    out += std::to_string(pending) +
           " pending: `tessarune-server migrate --db URL` applies them (so does serve)\n";
  } else {
    out += "up to date\n";
  }
  return out;
}

std::unique_ptr<SqlConnection> openDatabase(const std::string& url) {
  if (url.rfind("sqlite:", 0) == 0 && url.size() > 7) return openSqlite(url.substr(7));
  if (url.rfind("postgresql://", 0) == 0 || url.rfind("postgres://", 0) == 0) return openPostgres(url);
  throw StoreError("database must be sqlite:PATH or postgresql://...");
}

void prepareStatements(SqlConnection& c) {
  // fixed_at is the real moment the day was fixed, from the database's own clock.
  c.prepare(kInsertDay, c.dialect() == SqlDialect::kSqlite
                            ? "INSERT INTO days (day_id, puzzle, fixed_at) VALUES (?, ?, "
                              "CAST(strftime('%s','now') AS INTEGER)) ON CONFLICT (day_id) DO NOTHING"
                            : "INSERT INTO days (day_id, puzzle, fixed_at) VALUES (?, ?, "
                              "CAST(EXTRACT(EPOCH FROM now()) AS BIGINT)) ON CONFLICT (day_id) DO NOTHING");
  c.prepare(kSelectDay, "SELECT puzzle FROM days WHERE day_id = ?");
  c.prepare(kInsertStart,
            "INSERT INTO starts (day_id, device_id, started_at, country) VALUES (?, ?, ?, ?)"
            " ON CONFLICT (day_id, device_id) DO NOTHING RETURNING started_at");
  c.prepare(kSelectStart, "SELECT started_at FROM starts WHERE day_id = ? AND device_id = ?");
  c.prepare(kAddStarted,
            "INSERT INTO day_counts (day_id, shard, started, completed) VALUES (?, ?, 1, 0)"
            " ON CONFLICT (day_id, shard) DO UPDATE SET started = day_counts.started + 1");
  c.prepare(kInsertCompletion,
            "INSERT INTO completions (day_id, device_id, word_index, seconds, country, completed_at)"
            " VALUES (?, ?, ?, ?, ?, ?) ON CONFLICT (day_id, device_id) DO NOTHING RETURNING word_index");
  c.prepare(kSelectCompletion,
            "SELECT word_index, seconds FROM completions WHERE day_id = ? AND device_id = ?");
  c.prepare(kAddCompleted,
            "INSERT INTO day_counts (day_id, shard, started, completed) VALUES (?, ?, 0, 1)"
            " ON CONFLICT (day_id, shard) DO UPDATE SET completed = day_counts.completed + 1");
  c.prepare(kAddWord,
            "INSERT INTO word_counts (day_id, word_index, shard, n) VALUES (?, ?, ?, 1)"
            " ON CONFLICT (day_id, word_index, shard) DO UPDATE SET n = word_counts.n + 1");
  c.prepare(kAddStep,
            "INSERT INTO step_counts (day_id, step, shard, n) VALUES (?, ?, ?, 1)"
            " ON CONFLICT (day_id, step, shard) DO UPDATE SET n = step_counts.n + 1");
  c.prepare(kAddCountry,
            "INSERT INTO country_counts (day_id, country, shard, n) VALUES (?, ?, ?, 1)"
            " ON CONFLICT (day_id, country, shard) DO UPDATE SET n = country_counts.n + 1");
  c.prepare(kSumDay,
            "SELECT COALESCE(SUM(started), 0), COALESCE(SUM(completed), 0) FROM day_counts WHERE day_id = ?");
  c.prepare(kSumWords, "SELECT word_index, SUM(n) FROM word_counts WHERE day_id = ? GROUP BY word_index");
  c.prepare(kSumSteps, "SELECT step, SUM(n) FROM step_counts WHERE day_id = ? GROUP BY step");
  c.prepare(kSumCountries, "SELECT country, SUM(n) FROM country_counts WHERE day_id = ? GROUP BY country");
  c.prepare(
      kUpsertPush,
      "INSERT INTO push_registrations (device_id, push_id, platform, tz_offset_seconds, minutes, updated_at,"
      " due_second) VALUES (?, ?, ?, ?, ?, ?,"
      " ((CAST(? AS BIGINT) * 60 - CAST(? AS BIGINT)) % 86400 + 86400) % 86400) ON CONFLICT (device_id) DO "
      "UPDATE SET push_id = excluded.push_id,"
      " platform = excluded.platform, tz_offset_seconds = excluded.tz_offset_seconds,"
      " minutes = excluded.minutes, updated_at = excluded.updated_at, due_second = excluded.due_second,"
      // A new identifier starts out valid; the old one's verdict stays with the old one.
      " invalid_at = CASE WHEN push_registrations.push_id = excluded.push_id"
      " THEN push_registrations.invalid_at ELSE NULL END");
  c.prepare(kSelectPush,
            "SELECT push_id, platform, tz_offset_seconds, minutes, updated_at FROM push_registrations"
            " WHERE device_id = ?");
}

}  // namespace tr::gameserver
