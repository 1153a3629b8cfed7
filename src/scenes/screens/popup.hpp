// The overlay `popup`: a modal card over the current scene with a title, a text or the list of
// countries, and an OK button that closes it. Four builders open it, one per kind; the rest of
// the game uses only these. Each opening builds a fresh card; the overlay fades in over 100 ms.
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace tr::platform {
class Runtime;
}

namespace tr::scenes {

struct SceneContext;

inline constexpr double kPopupFadeMs = 100;

// Registers the overlay scene under "popup" (once).
void registerPopup(const SceneContext& ctx);

// The puzzle's hint. OK hides the overlay.
void makeHintPopup(const SceneContext& ctx, const std::string& text);
// A solution's definition: the word as title, an optional subhead, the definition with its word
// class highlighted. OK hides the overlay.
void makeDefPopup(platform::Runtime& runtime, const std::string& word,
                  const std::optional<std::string>& subhead, const std::string& text);
// The completions by country from `CountryResultsList`. OK hides the overlay, then runs
// `reactivate` (the caller's tap area takes taps again).
void makeFlagsPopup(platform::Runtime& runtime, std::function<void()> reactivate);
// A plain message. OK hides the overlay, then runs `followUp` when given.
void makeTextPopup(platform::Runtime& runtime, const std::string& title, const std::string& text,
                   std::function<void()> followUp = {});

}  // namespace tr::scenes
