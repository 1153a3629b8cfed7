#include "scenes/screens/result_clipboard.hpp"

#include "scenes/screens/history_sync.hpp"
#include "scenes/screens/popup.hpp"
#include "shell/civil_time.hpp"
#include "shell/day.hpp"
#include "shell/records.hpp"
#include "ui/formatting.hpp"

namespace tr::scenes {

namespace {
const std::string kDash = " \u2014 ";  // an em dash: the clipboard is not drawn in the game's fonts
}

std::string shortResultText(std::int64_t dayId, bool solved, std::optional<std::int64_t> seconds,
                            int streak) {
  const shell::CivilDate date = shell::utcFromEpoch(dayId).date;
  std::string text = "TESSARUNE " + std::to_string(date.day) + " " + ui::months.at(date.month - 1) + " " +
                     std::to_string(date.year) + kDash;
  if (!solved)
    text += "NOT SOLVED";
  else if (seconds)
    text += "SOLVED IN " + ui::secondsToDisplayNLZ(static_cast<double>(*seconds));
  else
    text += "SOLVED";
  return text + kDash + "STREAK " + std::to_string(streak);
}

std::optional<std::string> todaysResultText(const SceneContext& ctx) {
  const auto& puzzle = ctx.globals.puzzle;
  if (!puzzle) return std::nullopt;
  syncHistory(ctx);
  shell::History& history = playerHistory(ctx);
  const auto entry = history.entry(puzzle->id);
  const shell::HistoryStats stats =
      shell::historyStats(history.entries(), shell::todayId(ctx.runtime.clock()));
  return shortResultText(puzzle->id, entry && entry->solved, entry ? entry->seconds : std::nullopt,
                         stats.currentStreak);
}

void copyResult(const SceneContext& ctx, platform::SharePopup* share) {
  if (!share) return;
  const auto text = todaysResultText(ctx);
  if (text && share->copyToClipboard(*text)) makeTextPopup(ctx.runtime, kCopiedTitle, kCopiedText);
}

}  // namespace tr::scenes
