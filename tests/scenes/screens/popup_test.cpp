// The popup overlay over the stand-in game scene: each kind's texts, the word-class mark and its
// colour, the 80% height rule, OK's sound, highlight and 100 ms delay, modality, and every text
// released once it has gone.
#include "scenes/screens/popup.hpp"

#include <gtest/gtest.h>

#include "scenes/screens/popup_scene.hpp"
#include "scenes/screens/word_class.hpp"
#include "screen_world.hpp"

namespace tr::testing {
namespace {

using platform::Json;

// Compares channel by channel, alpha included, within 1e-9, because channels are byte values
// divided by 255 and exact equality of such fractions would be brittle.
bool sameColour(platform::Color a, platform::Color b) {
  return std::abs(a.r - b.r) < 1e-9 && std::abs(a.g - b.g) < 1e-9 && std::abs(a.b - b.b) < 1e-9 &&
         std::abs(a.a - b.a) < 1e-9;
}

// Follows each definition through the chain the popup relies on: definition to prefix, prefix to
// class, class to colour. Each step is fed the expected result of the step before, so a mistake
// shows up at the step that made it.
TEST(WordClass, PrefixClassAndColour) {
  struct Row {
    std::string def, prefix, cls, colour;
  };
  // Five rows expect "#ff5217a3", the colour for a class without an entry of its own: small-letter
  // "noun", CONJUNCTION, "A", a text with no parenthesis and the empty one. The class is the
  // prefix less its first and last character, whatever they are, so "NO CLASS HERE" becomes "O
  // CLASS HER". An empty prefix must stay empty.
  const std::vector<Row> rows = {
      {"(NOUN) PEOPLE WHO FISH", "(NOUN)", "NOUN", "#ff51626f"},
      {"(noun) people who fish", "(noun)", "noun", "#ff5217a3"},  // case counts
      {"(VERB-TRANSITIVE) TO CAST", "(VERB-TRANSITIVE)", "VERB-TRANSITIVE", "#00dea55e"},
      {"(PRONOUN) X", "(PRONOUN)", "PRONOUN", "#dd73d45e"},
      {"(ADJECTIVE) X", "(ADJECTIVE)", "ADJECTIVE", "#b157ff5e"},
      {"(ADVERB) X", "(ADVERB)", "ADVERB", "#9edf0d5e"},
      {"(PREPOSITION) X", "(PREPOSITION)", "PREPOSITION", "#00acde5e"},
      {"(INTERJECTION) X", "(INTERJECTION)", "INTERJECTION", "#00501e5e"},
      {"(CONJUNCTION) X", "(CONJUNCTION)", "CONJUNCTION", "#ff5217a3"},
      {"NO CLASS HERE", "NO CLASS HERE", "O CLASS HER", "#ff5217a3"},  // no ")": the whole text
      {"(A) (B)", "(A)", "A", "#ff5217a3"},
      {"", "", "", "#ff5217a3"},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(scenes::classPrefix(r.def), r.prefix) << r.def;
    EXPECT_EQ(scenes::wordClass(r.prefix), r.cls) << r.def;
    EXPECT_TRUE(sameColour(scenes::wordClassColour(r.cls), scenes::hexColour8(r.colour))) << r.def;
  }
  // The table parses its expected colours with hexColour8 too, so a wrong channel order would
  // cancel out there. Here it is checked against plain numbers: the digits are red, green, blue,
  // alpha, so in "#ff51626f" the 51 gives green 81 and the 6f gives alpha 111.
  const platform::Color noun = scenes::hexColour8("#ff51626f");
  EXPECT_DOUBLE_EQ(noun.g, 81 / 255.0);
  EXPECT_DOUBLE_EQ(noun.a, 111 / 255.0);
}

class Popup : public ::testing::Test {
 protected:
  platform::Group& overlay() { return s.rt().overlayLayer(); }
  scenes::PopupScene& scene() { return *dynamic_cast<scenes::PopupScene*>(s.rt().scenes().scene("popup")); }
  // Returns the first match in the overlay, or null when there is none, so a test can assert that
  // a part exists before using it.
  std::shared_ptr<platform::DisplayObject> named(const std::string& name) {
    auto all = findNamed(overlay(), name);
    return all.empty() ? nullptr : all.front();
  }
  double contentHeight() { return s.rt().area().height; }
  // OK on the card shown, and the fade out.
  void closeCard() {
    // A failed ASSERT leaves only this helper; the calling test carries on.
    auto area = named("popupOkArea");
    ASSERT_TRUE(area);
    s.tapCentre(*area);
    // Long enough for the 100 ms between the tap and the closing, for the fade, and for a waiting
    // card to come up in its place.
    s.runFor(300);
  }
  ScreenWorld s;
};

TEST_F(Popup, DefinitionWithSubheadAndClassMark) {
  // Counted before the card is made, so the check at the end sees only the card's own texts.
  const std::size_t before = s.liveTexts();
  // Subhead and body are passed in small letters and shown in capitals, but the class is looked up
  // in the text as given. The mark therefore gets the fallback colour although "(NOUN)" is what
  // the player reads.
  scenes::makeDefPopup(s.rt(), "ANGLERS", "completed with this; 1,234.", "(noun) people who fish");
  s.runFor(200);
  EXPECT_EQ(s.rt().scenes().overlayName(), "popup");
  const auto texts = shownTexts(overlay());
  ASSERT_EQ(texts.size(), 3u);
  EXPECT_EQ(texts[0].text, "ANGLERS");
  EXPECT_EQ(texts[0].style, "SmallBlackHead");
  EXPECT_EQ(texts[1].text, "COMPLETED WITH THIS; 1,234.");
  EXPECT_EQ(texts[1].style, "SmallBlackBody");
  EXPECT_EQ(texts[2].text, "(NOUN) PEOPLE WHO FISH");
  EXPECT_EQ(texts[2].style, "SmallBlackBody");
  // y grows downwards, so title, subhead and body must follow each other without overlapping; the
  // body is allowed half a unit of slack.
  EXPECT_LE(texts[0].box.yMax, texts[1].box.yMin);
  EXPECT_LE(texts[1].box.yMax, texts[2].box.yMin + 0.5);

  // The cast gives null both when nothing has the name and when the object is not a rectangle, so
  // the one assertion covers both.
  auto mark = std::dynamic_pointer_cast<platform::RectShape>(named("wordClass"));
  ASSERT_TRUE(mark);
  EXPECT_TRUE(sameColour(mark->fill, scenes::hexColour8("#ff5217a3")));  // small letters: no match
  const platform::Bounds mb = mark->contentBounds();
  EXPECT_NEAR(mb.xMin, texts[2].box.xMin, 0.5);  // at the body's left edge
  EXPECT_LT(mb.width(), texts[2].box.width());   // only the prefix
  // The body is drawn in front of the mark.
  const auto& siblings = mark->parent()->children();
  // Later children are drawn over earlier ones. If the body were not found, bodyAt would stay 0
  // and the strict comparison below would fail, as it should.
  std::size_t markAt = 0, bodyAt = 0;
  for (std::size_t i = 0; i < siblings.size(); ++i) {
    if (siblings[i] == mark) markAt = i;
    if (siblings[i]->textContent() == "(NOUN) PEOPLE WHO FISH") bodyAt = i;
  }
  EXPECT_LT(markAt, bodyAt);
  // The three are title, subhead and body. A text made to measure the prefix and kept alive would
  // make it four.
  EXPECT_EQ(s.liveTexts(), before + 3);  // the measuring text went at once
}

TEST_F(Popup, ClassMarkSpansAWholeTextWithoutParenthesisAndVerbTransitiveIsVerb) {
  scenes::makeDefPopup(s.rt(), "LARGENS", std::nullopt, "NO CLASS");
  s.runFor(200);
  auto texts = shownTexts(overlay());
  ASSERT_EQ(texts.size(), 2u);  // no subhead: the body straight under the title
  auto mark = std::dynamic_pointer_cast<platform::RectShape>(named("wordClass"));
  ASSERT_TRUE(mark);
  // With no ")" the prefix is the whole body, so the mark can be measured against the body's box:
  // 2 units wider and 0.8 of its height.
  EXPECT_NEAR(mark->width, texts[1].box.width() + 2, 0.01);
  EXPECT_NEAR(mark->height, 0.8 * texts[1].box.height(), 0.01);
  // The first card has to go before the next is asked for; otherwise the second would wait behind
  // it and the lookup below would find the old mark.
  closeCard();

  scenes::makeDefPopup(s.rt(), "LARGENS", std::nullopt, "(VERB-TRANSITIVE) MAKES LARGER");
  s.runFor(200);
  mark = std::dynamic_pointer_cast<platform::RectShape>(named("wordClass"));
  ASSERT_TRUE(mark);
  EXPECT_TRUE(sameColour(mark->fill, scenes::hexColour8("#00dea55e")));
}

TEST_F(Popup, CountryListGrowsTheCardToEightyPercentAndScrolls) {
  struct Row {
    int countries;
    bool scrolls;
  };
  // Two countries leave the card below the height limit, while sixty go past it and need
  // scrolling.
  for (const Row row : {Row{2, false}, Row{60, true}}) {
    Json list = Json::array();
    for (int i = 0; i < row.countries; ++i)
      list.push_back(
          {{"iso", i % 2 ? "us" : "zz"}, {"country", "land " + std::to_string(i)}, {"completed", 1000 + i}});
    // Set before the popup is made, since its rows come from this list.
    s.globals().CountryResultsList = list;
    scenes::makeFlagsPopup(s.rt(), {});
    s.runFor(200);
    const auto texts = shownTexts(overlay());
    EXPECT_EQ(texts.front().text, "BY COUNTRY");
    // Entry 1 has 1000 + 1 completions, so this one row shows both the capitals and the thousands
    // separator.
    ASSERT_TRUE(findText(texts, "LAND 1 1,001")) << row.countries;
    auto card = std::dynamic_pointer_cast<platform::RectShape>(named("popupCard"));
    ASSERT_TRUE(card);
    const platform::ScrollView* column = scene().column();
    ASSERT_TRUE(column);
    // The column is locked against scrolling when all its rows fit, and free only when the card
    // has reached its limit.
    EXPECT_EQ(column->locked(), !row.scrolls) << row.countries;
    if (row.scrolls) {
      EXPECT_NEAR(card->height, 0.8 * contentHeight(), 1e-9);
      EXPECT_GT(column->maxScrollY(), 0);
    } else {
      EXPECT_LT(card->height, 0.8 * contentHeight());
    }
    // Centred on the screen.
    EXPECT_NEAR(card->y + card->height / 2, contentHeight() / 2, 1e-9);
    // Without this the second pass would queue its card and measure the first one again.
    closeCard();
  }
}

TEST_F(Popup, ACardAskedForWhileAnotherIsShownWaitsAndEveryClosingStepRunsOnce) {
  s.globals().CountryResultsList = Json::array({{{"iso", "fr"}, {"country", "France"}, {"completed", 3}}});
  int reactivated = 0, followUps = 0;
  scenes::makeFlagsPopup(s.rt(), [&] { ++reactivated; });
  s.runFor(50);  // still fading in
  scenes::makeTextPopup(s.rt(), "PLEASE", "CONSIDER", [&] { ++followUps; });
  s.runFor(200);
  // Still the first card's texts alone: the second request neither replaces the card nor adds to
  // it, even though it came during the fade in.
  EXPECT_EQ(textStrings(overlay()), (std::vector<std::string>{"BY COUNTRY", "FRANCE 3"}));
  // The card on show is not counted, only those behind it.
  EXPECT_EQ(scene().waiting(), 1u);
  closeCard();
  // Closing the first card runs its own step and brings up the second, whose step has to wait for
  // its own OK. The overlay keeps the same name throughout, so only the texts tell the two cards
  // apart.
  EXPECT_EQ(reactivated, 1);
  EXPECT_EQ(followUps, 0);
  EXPECT_EQ(s.rt().scenes().overlayName(), "popup");
  EXPECT_EQ(textStrings(overlay()), (std::vector<std::string>{"PLEASE", "CONSIDER"}));
  closeCard();
  EXPECT_EQ(reactivated, 1);
  EXPECT_EQ(followUps, 1);
  EXPECT_FALSE(s.rt().scenes().overlayName());

  // A card taken down by a change of scene still runs its closing step, once, and the one waiting
  // behind it comes next.
  scenes::makeFlagsPopup(s.rt(), [&] { ++reactivated; });
  scenes::makeTextPopup(s.rt(), "PLEASE", "CONSIDER", [&] { ++followUps; });
  s.runFor(200);
  // No OK is tapped here. The scene change alone takes the first card down, which must raise
  // reactivated from 1 to 2, while the waiting card survives the change and is shown over the new
  // scene.
  s.rt().scenes().gotoScene("sceneCountdown");
  s.runFor(300);
  EXPECT_EQ(reactivated, 2);
  EXPECT_EQ(s.rt().scenes().overlayName(), "popup");
  EXPECT_EQ(textStrings(overlay()), (std::vector<std::string>{"PLEASE", "CONSIDER"}));
  closeCard();
  EXPECT_EQ(followUps, 2);
  // Still 2: closing the second card must not run the first card's step again.
  EXPECT_EQ(reactivated, 2);
}

TEST_F(Popup, CountryEntriesThatAreNotObjectsGetNoRow) {
  // The text, the number and the null are skipped without ending the list. Within objects the
  // count is read leniently: the text "1234" counts as 1,234, and -2 is shown as 0.
  s.globals().CountryResultsList = Json::parse(
      R"(["fr", 3, null, {"iso":"fr","country":"France","completed":"1234"}, {"iso":"de","country":"Germany","completed":-2}])");
  scenes::makeFlagsPopup(s.rt(), {});
  s.runFor(200);
  EXPECT_EQ(textStrings(overlay()), (std::vector<std::string>{"BY COUNTRY", "FRANCE 1,234", "GERMANY 0"}));
}

TEST_F(Popup, OkPlaysTheSoundHighlightsAndClosesAHundredMsLaterThenTheFollowUp) {
  const std::size_t before = s.liveTexts();
  int followUps = 0;
  double followedAt = -1;
  scenes::makeTextPopup(s.rt(), "PLEASE", "SELECT 'OK' TO GET DAILY REMINDER.", [&] {
    // Notes the virtual time of the call, so the delay can be measured from the tap itself and not
    // from the ends of the runs below.
    ++followUps;
    followedAt = s.world().nowMs();
  });
  s.runFor(200);
  EXPECT_EQ(textStrings(overlay()),
            (std::vector<std::string>{"PLEASE", "SELECT 'OK' TO GET DAILY REMINDER."}));
  auto area = named("popupOkArea");
  ASSERT_TRUE(area);
  const double tappedAt = s.world().nowMs();
  s.tapCentre(*area);
  s.tapCentre(*area);  // a second tap does not close twice
  // One sound for two taps: the second tap is ignored altogether, not merely kept from closing
  // twice.
  EXPECT_EQ(s.sounds(), std::vector<std::string>{"button"});
  // Looked up before the clock moves on, so the highlight has to appear with the tap.
  auto highlight = std::dynamic_pointer_cast<platform::RectShape>(named("popupOkHighlight"));
  ASSERT_TRUE(highlight);
  EXPECT_DOUBLE_EQ(highlight->alpha, 0.1);
  // One millisecond short of the delay, where the follow-up must not have run yet.
  s.runFor(99);
  EXPECT_EQ(followUps, 0);
  s.runFor(300);
  EXPECT_EQ(followUps, 1);
  EXPECT_NEAR(followedAt - tappedAt, 100, 1);
  EXPECT_FALSE(s.rt().scenes().overlayName());
  // Back to the count from before the card: title and body were both released, and the scene no
  // longer holds a column.
  EXPECT_EQ(s.liveTexts(), before);
  EXPECT_EQ(scene().column(), nullptr);
}

TEST_F(Popup, FlagsCloserMakesTheCallersAreaTakeTapsAgain) {
  s.globals().CountryResultsList = Json::array({{{"iso", "fr"}, {"country", "France"}, {"completed", 3}}});
  int reactivated = 0;
  scenes::makeFlagsPopup(s.rt(), [&] { ++reactivated; });
  s.runFor(200);
  // The closing callback handed to makeFlagsPopup runs after OK, which is how a caller learns that
  // it may take taps again.
  s.tapCentre(*named("popupOkArea"));
  s.runFor(300);
  EXPECT_EQ(reactivated, 1);
}

TEST_F(Popup, ModalTouchesDoNotReachTheSceneBelow) {
  platform::Group* below = s.rt().scenes().currentView();
  ASSERT_TRUE(below);
  int taps = 0;
  // Covers the whole screen below the popup, so a touch that gets past the overlay is counted
  // wherever it lands.
  auto plate = below->add<platform::RectShape>(s.rt().area().width, s.rt().area().height);
  // Anchored at its top left corner, the plate fills the screen from the origin.
  plate->anchorX = plate->anchorY = 0;
  plate->isHitTestable = true;
  plate->onTap = [&](const platform::TapEvent&) {
    ++taps;
    return true;
  };
  // Shows that the plate does take taps while no popup is up; without this, the unchanged count at
  // the end would prove nothing.
  s.tap(5, 5);
  EXPECT_EQ(taps, 1);
  scenes::makeHintPopup(s.ctx(), "THEY CAST LINES");
  s.runFor(200);
  EXPECT_EQ(textStrings(overlay()), (std::vector<std::string>{"HINT", "THEY CAST LINES"}));
  s.tap(5, 5);                                          // outside the card
  s.tap(s.rt().area().width / 2, contentHeight() / 2);  // on the card
  EXPECT_EQ(taps, 1);
}

}  // namespace
}  // namespace tr::testing
