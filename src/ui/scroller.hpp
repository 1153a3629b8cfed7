// The scrolling line of the game screen: the date, the difficulty and the time to the next puzzle,
// padded so that a new line can take the old one's place without a jump.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "ui/bitmap_text.hpp"

namespace tr::platform {
class Clock;
}

namespace tr::ui {

class TextRenderer;

struct ScrollerTexts {
  std::string dateGMT;       // "21{ MARCH 2024 GMT"
  std::string countdownGMT;  // "1 MINUTE", "300 MINUTES", "6 HOURS"
};

// At a given UTC moment with `secondsToMidnight` left in the UTC day.
ScrollerTexts scrollerTextsAt(double epochSeconds, std::int64_t secondsToMidnight);
// Now, by the Runtime's clock.
ScrollerTexts getScrollerText(const platform::Clock& clock);

struct ScrollerLine {
  std::shared_ptr<BitmapText> text;
  double backToStartX = 0;  // where one scroll cycle ends
};
using ScrollerHolder = std::map<int, ScrollerLine>;

// "AVERAGE" for an absent, empty or "MEDIUM" difficulty; any other value as given.
std::string shownDifficulty(const std::optional<std::string>& difficulty);

// Builds the line for a content width W in `renderer` (style SmallYellowHead) and stores it in
// holder[key]. Returns true.
bool makeScroller(TextRenderer& renderer, double contentWidth, const ScrollerTexts& texts, double y,
                  ScrollerHolder& holder, int key, const std::optional<std::string>& difficulty);

}  // namespace tr::ui
