/*
 * Works out the date and countdown for a moment and builds them into one long scrolling line.
 * makeScroller first measures throw-away texts to choose the padding, then makes the final text
 * and stores it with the x at which its cycle ends. The same padded date opens and closes the
 * line, so the end of a cycle looks like its start.
 */
#include "ui/scroller.hpp"

#include <algorithm>
#include <cmath>

#include "platform/clock.hpp"
#include "shell/civil_time.hpp"
#include "shell/day.hpp"
#include "ui/formatting.hpp"
#include "ui/make_text.hpp"
#include "ui/text_renderer.hpp"
#include "ui/text_styles.hpp"

namespace tr::ui {

ScrollerTexts scrollerTextsAt(double epochSeconds, std::int64_t secondsToMidnight) {
  const shell::CivilDate date = shell::utcFromEpoch(static_cast<std::int64_t>(std::floor(epochSeconds))).date;
  ScrollerTexts texts;
  texts.dateGMT =
      addOrdinalIndicator(date.day) + " " + months[date.month - 1] + " " + std::to_string(date.year) + " GMT";

  // Both steps round up: 18,000 seconds is 300 minutes and stays in minutes, while 18,001 becomes
  // 301 minutes and is shown as 6 hours.
  const auto minutesLeft = static_cast<std::int64_t>(std::ceil(secondsToMidnight / 60.0));
  const auto hoursLeft = static_cast<std::int64_t>(std::ceil(minutesLeft / 60.0));
  if (minutesLeft <= 300) {
    texts.countdownGMT = minutesLeft == 1 ? "1 MINUTE" : std::to_string(minutesLeft) + " MINUTES";
  } else {
    texts.countdownGMT = std::to_string(hoursLeft) + " HOURS";
  }
  return texts;
}

ScrollerTexts getScrollerText(const platform::Clock& clock) {
  return scrollerTextsAt(clock.epochSeconds(), shell::getSecondsCountdownGMT(clock));
}

std::string shownDifficulty(const std::optional<std::string>& difficulty) {
  if (!difficulty || difficulty->empty() || *difficulty == "MEDIUM") return "AVERAGE";
  return *difficulty;
}

namespace {

// Width of line 1 of a throw-away text.
double measure(TextRenderer& renderer, const std::string& text) {
  const TextProbe probe(renderer, makeText(renderer, SmallYellowHead, 0, 0, text, HOrigin::LEFT, VOrigin::TOP,
                                           LineAlign::CENTER));
  return probe->lineWidth(1);
}

}  // namespace

bool makeScroller(TextRenderer& renderer, double contentWidth, const ScrollerTexts& texts, double y,
                  ScrollerHolder& holder, int key, const std::optional<std::string>& difficulty) {
  const double wDate = measure(renderer, texts.dateGMT);
  const std::string filler = " +";
  const double wFill = measure(renderer, filler);

  // Enough filler on each side that the date alone spans the screen.
  const double n = std::ceil((contentWidth - wDate) / (2 * wFill));
  // With a content width of 320, a date 200 wide and a filler 16 wide, n = ceil(120 / 32) = 4. A
  // date wider than the screen gives n of 0 or less, and so no padding.
  const std::string pad = makeString(filler, n);
  // Reversed, " +" becomes "+ ", so the padding on the left mirrors that on the right.
  const std::string lead(pad.rbegin(), pad.rend());
  const std::string paddedDate = lead + texts.dateGMT + pad;
  const double wPadded = measure(renderer, paddedDate);

  const std::string line = paddedDate + " " + "DIFFICULTY: " + shownDifficulty(difficulty) + pad +
                           " TIME UNTIL NEXT ANAGRAM: " + texts.countdownGMT + " " + paddedDate;
  auto text = makeText(renderer, SmallYellowHead, (contentWidth - wPadded) / 2, y, line, HOrigin::LEFT,
                       VOrigin::TOP, LineAlign::CENTER);
  // At this x the trailing padded date stands where the leading one started.
  const double backToStartX = text->x - (text->lineWidth(1) - wPadded);
  holder[key] = ScrollerLine{text, backToStartX};
  return true;
}

}  // namespace tr::ui
