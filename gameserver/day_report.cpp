#include "gameserver/day_report.hpp"

#include <cstdio>

#include "gameserver/clock.hpp"
#include "gameserver/countries.hpp"
#include "gameserver/puzzle.hpp"
#include "gameserver/reminders.hpp"
#include "gameserver/schema.hpp"
#include "gameserver/sql.hpp"
#include "gameserver/sql_store.hpp"
#include "gameserver/store.hpp"

namespace tr::gameserver {

namespace {

std::unique_ptr<SqlConnection> openConnection(const std::string& url) {
  if (url.rfind("sqlite:", 0) == 0) return openSqlite(url.substr(7));
  if (url.rfind("postgresql://", 0) == 0 || url.rfind("postgres://", 0) == 0) return openPostgres(url);
  throw StoreError("database must be sqlite:PATH or postgresql://...");
}

std::string padded(std::string text, std::size_t width) {
  if (text.size() < width) text.append(width - text.size(), ' ');
  return text;
}

}  // namespace

std::string dateText(std::int64_t dayId) { return utcDateText(dayId); }

std::string dayReport(const std::string& databaseUrl, std::int64_t dayId,
                      const std::optional<std::filesystem::path>& countriesPath) {
  auto connection = openConnection(databaseUrl);
  prepareStatements(*connection);
  std::string out = "day " + dateText(dayId) + " (id " + std::to_string(dayId) + ")\n";
  auto rows = connection->run(kSelectDay, {dayId});
  std::optional<Puzzle> puzzle;
  if (rows.empty()) {
    out += "puzzle: not fixed yet (no request has asked for this day)\n";
  } else {
    puzzle = puzzleFromJson(nlohmann::json::parse(cellText(rows[0], 0), nullptr, false));
    out += puzzle ? "puzzle: " + puzzle->anagram + "\n" : "puzzle: stored, but unreadable\n";
  }
  const auto stats = readDayStats(*connection, dayId);
  out += "started: " + std::to_string(stats->started) + "\n";
  out += "completed: " + std::to_string(stats->completed) + "\n";
  out += "by word:\n";
  const std::size_t words = std::max(puzzle ? puzzle->answers.size() : 0, stats->wordCounts.size());
  for (std::size_t i = 0; i < words; ++i) {
    const std::string word = puzzle && i < puzzle->answers.size() ? puzzle->answers[i].word
                                                                  : "(answer " + std::to_string(i + 1) + ")";
    out += "  " + padded(word, 16) + std::to_string(stats->wordCount(static_cast<int>(i))) + "\n";
  }
  out += "by country:\n";
  std::optional<std::filesystem::path> names;
  std::error_code ec;
  if (countriesPath && std::filesystem::exists(*countriesPath, ec)) names = countriesPath;
  const CountryDirectory directory(nullptr, names, std::nullopt);
  if (stats->countries.empty()) out += "  (none)\n";
  for (const auto& [iso, n] : stats->countries) {
    out += "  " + padded(iso, 4) + padded(iso == kNoCountry ? "(unplaced)" : directory.nameOf(iso), 28) +
           std::to_string(n) + "\n";
  }
  const auto reminders = readReminderCounts(*connection, dayId);
  out += "reminders: sent " + std::to_string(reminders.sent) + ", invalid identifiers " +
         std::to_string(reminders.invalid) + ", given up " + std::to_string(reminders.failed) +
         ", claimed and not finished " + std::to_string(reminders.claimed) + "\n";
  auto registered = connection->query(
      "SELECT COUNT(*), COALESCE(SUM(CASE WHEN invalid_at IS NULL THEN 0 ELSE 1 END), 0) FROM "
      "push_registrations",
      {});
  if (!registered.empty()) {
    out += "registered devices: " + std::to_string(cellInt(registered[0], 0)) + " (" +
           std::to_string(cellInt(registered[0], 1)) + " with an invalid identifier)\n";
  }
  return out;
}

}  // namespace tr::gameserver
