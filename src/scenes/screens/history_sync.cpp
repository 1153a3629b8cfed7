#include "scenes/screens/history_sync.hpp"

#include <cmath>
#include <cstdlib>
#include <string>

#include "shell/day.hpp"
#include "shell/records.hpp"

namespace tr::scenes {

namespace {

// The day ids a store holds an entry for (at most one besides `CREATED`).
std::vector<std::int64_t> dayKeys(shell::Store& store) {
  std::vector<std::int64_t> days;
  for (const auto& [key, value] : store.sReadT()) {
    if (key == "CREATED") continue;
    if (auto day = storedWholeNumber(platform::Json(key)); day && *day > 0) days.push_back(*day);
  }
  return days;
}

std::optional<std::int64_t> heldPuzzleId(const SceneContext& ctx) {
  if (!ctx.globals.puzzle) return std::nullopt;
  return ctx.globals.puzzle->id;
}

std::optional<std::int64_t> solveSeconds(const SceneContext& ctx, std::int64_t day) {
  if (ctx.globals.results) {
    const auto& record = ctx.globals.results;
    if (record->fromServer && record->id == day && record->timeComplete &&
        std::isfinite(*record->timeComplete) && *record->timeComplete >= 0)
      return static_cast<std::int64_t>(std::llround(*record->timeComplete));
  }
  if (!ctx.globals.timerMemory || !ctx.globals.didComplete) return std::nullopt;
  const auto opened = ctx.globals.timerMemory->sRead(std::to_string(day));
  const auto answered = ctx.globals.didComplete->sRead("CREATED");
  if (!opened || !answered) return std::nullopt;
  const auto from = storedWholeNumber(*opened), to = storedWholeNumber(*answered);
  if (!from || !to || *to < *from) return std::nullopt;
  return *to - *from;
}

}  // namespace

std::optional<std::int64_t> storedWholeNumber(const platform::Json& value) {
  if (value.is_number_integer()) return value.get<std::int64_t>();
  if (value.is_number()) {
    const double v = value.get<double>();
    if (!std::isfinite(v) || std::fabs(v) > 1e15) return std::nullopt;
    return static_cast<std::int64_t>(std::floor(v));
  }
  if (!value.is_string()) return std::nullopt;
  const std::string& text = value.get_ref<const std::string&>();
  if (text.empty() || text.size() > 18) return std::nullopt;
  char* end = nullptr;
  const long long v = std::strtoll(text.c_str(), &end, 10);
  if (end != text.c_str() + text.size()) return std::nullopt;
  return v;
}

shell::History& playerHistory(const SceneContext& ctx) {
  // A history opened for another documents folder (a test's earlier game) is not this one's.
  if (ctx.globals.history &&
      ctx.globals.history->store().context().documentsDir != ctx.runtime.files().documentsDir())
    ctx.globals.history.reset();
  if (!ctx.globals.history) {
    shell::Store::Context context;
    context.documentsDir = ctx.runtime.files().documentsDir();
    context.clock = &ctx.runtime.clock();
    context.dbug = &ctx.dbug;
    ctx.globals.history = shell::History::open(std::move(context));
  }
  return *ctx.globals.history;
}

void syncHistory(const SceneContext& ctx) {
  shell::History& history = playerHistory(ctx);
  const std::int64_t today = shell::todayId(ctx.runtime.clock());
  if (ctx.globals.timerMemory)
    for (std::int64_t day : dayKeys(*ctx.globals.timerMemory)) history.recordStarted(day, today);
  if (!ctx.globals.didComplete) return;
  for (std::int64_t day : dayKeys(*ctx.globals.didComplete)) {
    if (const auto held = history.entry(day); held && held->solved) continue;
    const bool isHeld = heldPuzzleId(ctx) == day;
    const std::string word = isHeld && ctx.globals.solution ? *ctx.globals.solution : std::string();
    history.recordSolved(day, solveSeconds(ctx, day), word, today);
  }
}

void noteHintOpened(const SceneContext& ctx) {
  if (const auto day = heldPuzzleId(ctx))
    playerHistory(ctx).recordHintOpened(*day, shell::todayId(ctx.runtime.clock()));
}

}  // namespace tr::scenes
