// The short result the share action also puts on the clipboard, where the platform has one:
// "TESSARUNE 14 JULY 2026 — SOLVED IN 1:10 — STREAK 5". A popup says it is there. The share
// message itself is not touched.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/sharing.hpp"
#include "scenes/screens/scene_context.hpp"

namespace tr::scenes {

inline const std::string kCopiedTitle = "COPIED";
inline const std::string kCopiedText = "YOUR RESULT IS ON THE CLIPBOARD, READY TO PASTE.";

// The day as "14 JULY 2026"; the time absent gives "SOLVED", unsolved "NOT SOLVED".
std::string shortResultText(std::int64_t dayId, bool solved, std::optional<std::int64_t> seconds, int streak);
// Today's result from the history (after bringing it up to date); absent without a puzzle.
std::optional<std::string> todaysResultText(const SceneContext& ctx);
// Copies it and shows the popup; nothing where there is no clipboard.
void copyResult(const SceneContext& ctx, platform::SharePopup* share);

}  // namespace tr::scenes
