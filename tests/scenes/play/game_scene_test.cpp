// The game scene over the whole game on the virtual clock: the real scene manager, Box2D world,
// input dispatcher and a scripted HTTP server holding today's puzzle (GLNARES: ANGLERS, LARGENS).
#include "scenes/play/game_scene.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "game_world.hpp"
#include "platform/runtime.hpp"
#include "scenes/play/game_clock.hpp"
#include "scenes/play/play_button.hpp"
#include "scenes/play/rack.hpp"
#include "scenes/play/tiles.hpp"
#include "scenes/screens/screens.hpp"
#include "ui/button.hpp"

namespace tr::scenes {
namespace {

using testing::envelope;
using testing::GameWorld;
using testing::Reply;

const char* kResults =
    R"({"id":1752537600,"started":10,"completed":4,"solutions":[{"word":"ANGLERS","count":3}]})";

// Launches the game with one scripted puzzle and runs it to 1500 ms, by which time the game scene
// is up. Tests then act through touches and keys, and read the outcome from the scene, from the
// lines in `traced` and from the sounds in `played`.
class GameSceneTest : public ::testing::Test {
 protected:
  explicit GameSceneTest(std::string puzzle = testing::puzzleJson())
      : world(testing::WorldOptions{.registerScenes = [this](const SceneContext& ctx) {
          registerScreens(ctx);
          registerGameScene(ctx, [this](const std::string& line) { traced.push_back(line); });
        }}) {
    // Scripted before launch(), because the launch is what asks the server for the puzzle.
    world.server().script({Reply{envelope(puzzle)}});
    world.launch();
    world.runUntil(1500);
    // Hooked up after the launch, so sounds of the start-up are not in `played`.
    world.rt().audio().onPlay = [this](const platform::Sound& s, double volume) {
      std::string name = s.path();
      if (auto id = world.globals().Sounds->idOf(s)) name = shell::soundKey(*id);  // by its name in `Sounds`
      // The volume is cut to four characters, so 0.3 is kept as "0.30" and a test can match name
      // and volume together.
      played.push_back(name + " " + std::to_string(volume).substr(0, 4));
    };
  }

  platform::Runtime& rt() { return world.rt(); }
  // The scene object outlives its visits, so this also works once another scene is current;
  // board() is then null. The cast throws if the registered scene is of another type.
  GameScene& scene() { return dynamic_cast<GameScene&>(*rt().scenes().scene("sceneGame")); }
  // Finds a tile by letter among those not in the rack, in board order. `skip` passes over that
  // many matches, so 1 gives the second one; it counts down only on a loose tile with the right
  // letter. With no match it throws, which ends the test with the letter named.
  Tile& tileWith(char c, int skip = 0) {
    for (const auto& t : scene().board()->tiles())
      if (t->character == c && !t->placed() && skip-- == 0) return *t;
    throw std::logic_error(std::string("no loose tile ") + c);
  }
  void tapAt(double x, double y) {
    rt().touch({platform::TouchPhase::began, x, y, 0});
    rt().touch({platform::TouchPhase::ended, x, y, 0});
  }
  // Looks each tile up afresh, since tiles drift under physics and one already placed must not be
  // picked again. The 50 ms after each tap let the tile reach the rack before the next letter.
  void spell(const std::string& word) {
    for (char c : word) {
      Tile& t = tileWith(c);
      tapAt(t.x(), t.y());
      world.runUntil(world.nowMs() + 50);
    }
  }
  void tapPlay() {
    auto plate = scene().playButton()->tapPlate();
    const platform::Bounds b = plate->contentBounds();
    tapAt((b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2);
  }
  bool tracedLine(const std::string& prefix) const {
    // rfind with position 0 can only match at the start, so this tests for a prefix without
    // searching the whole line.
    return std::any_of(traced.begin(), traced.end(), [&](const auto& l) { return l.rfind(prefix, 0) == 0; });
  }
  // A bare sound name counts it at any volume; adding the volume, as in "wrongBuzzer 0.30",
  // narrows the count to that one.
  int playedCount(const std::string& prefix) const {
    return static_cast<int>(
        std::count_if(played.begin(), played.end(), [&](const auto& p) { return p.rfind(prefix, 0) == 0; }));
  }

  // Declared before `world` so that they exist before it and are destroyed after it: the callbacks
  // given to the world write into them.
  std::vector<std::string> traced, played;
  GameWorld world;
};

TEST_F(GameSceneTest, AVisitStartsWithSevenTilesInTheRingTheClockAndTheScroller) {
  ASSERT_EQ(rt().scenes().currentSceneName(), "sceneGame");
  ASSERT_NE(scene().board(), nullptr);
  EXPECT_EQ(scene().board()->tiles().size(), 7u);
  EXPECT_TRUE(tracedLine("arrange family 1 start 90"));
  // Only the first four characters are compared, which allows for any count from 0 to 9 seconds
  // after the launch.
  EXPECT_EQ(scene().clock()->shown().substr(0, 4), "00:0");
  EXPECT_EQ(scene().playButton()->state(), PlayButtonState::hidden);
  std::string letters;
  for (const auto& t : scene().board()->tiles()) letters += t->character;
  // Sorted, because the check is on which letters are there and not on which tile holds which.
  std::sort(letters.begin(), letters.end());
  EXPECT_EQ(letters, "AEGLNRS");
  const auto texts = world.visibleTexts();
  EXPECT_TRUE(std::find(texts.begin(), texts.end(), "TESSARUNE") != texts.end());
}

TEST_F(GameSceneTest, ASecondAcceptedWordIsStoredSentAndOpensTheResults) {
  // Queued before the word is played; the request for the results uses it up.
  world.server().script({Reply{envelope(kResults)}});
  spell("LARGENS");
  EXPECT_TRUE(scene().playReady());
  EXPECT_EQ(scene().playButton()->state(), PlayButtonState::shown);
  EXPECT_TRUE(tracedLine("rack full LARGENS"));
  tapPlay();
  tapPlay();  // a second tap while the results are on their way does nothing
  EXPECT_EQ(world.globals().solution, "LARGENS");
  EXPECT_EQ(scene().playButton()->state(), PlayButtonState::grey);
  EXPECT_TRUE(scene().barButton(1)->isInactive());
  EXPECT_EQ(playedCount("rightBuzzer"), 1);
  // The completion is stored at once, before the results have arrived, so it doesn't depend on the
  // server's answer.
  ASSERT_TRUE(world.globals().didComplete->sRead("1752537600"));
  world.runUntil(world.nowMs() + 2000);
  EXPECT_EQ(rt().scenes().currentSceneName(), "sceneResults2");
  int resultsRequests = 0;
  for (const auto& r : world.server().requests())
    if (r.find("zq_get_results") != std::string::npos) {
      ++resultsRequests;
      EXPECT_NE(r.find("SOLUTION=LARGENS"), std::string::npos) << r;
    }
  // Exactly one request proves that the second tap sent nothing.
  EXPECT_EQ(resultsRequests, 1);
}

TEST_F(GameSceneTest, AWrongWordBuzzesAndThrowsTheTilesOff) {
  // These are the puzzle's own letters as given: they fill the rack, so play is offered, but they
  // are not a solution.
  spell("GLNARES");
  ASSERT_TRUE(scene().playReady());
  tapPlay();
  EXPECT_TRUE(tracedLine("checkAnswer GLNARES wrong"));
  EXPECT_EQ(playedCount("wrongBuzzer"), 1);
  world.runUntil(world.nowMs() + 500);
  EXPECT_FALSE(scene().rack()->full());
  EXPECT_FALSE(scene().playReady());
  EXPECT_EQ(scene().playButton()->state(), PlayButtonState::hidden);
  EXPECT_FALSE(world.globals().solution);
}

TEST_F(GameSceneTest, TheCountdownRunningOutThrowsTheTilesOff) {
  // A correct word that is never played. A full rack starts the countdown, and letting it run out
  // must empty the rack without accepting the answer.
  spell("ANGLERS");
  ASSERT_TRUE(scene().countDownChannel());
  world.runUntil(world.nowMs() + 30000);  // longer than the countdown sound
  EXPECT_FALSE(scene().rack()->full());
  EXPECT_FALSE(scene().countDownChannel());
  EXPECT_FALSE(world.globals().solution);
}

TEST_F(GameSceneTest, TheHintBuzzesUntil72SecondsThenOpensThePopup) {
  ui::Button& hint = *scene().barButton(1);
  const ui::ButtonPosition p = hint.getPosition();
  tapAt(p.x, p.y);
  world.runUntil(world.nowMs() + 200);
  // The refused tap is a quiet buzz and opens no overlay.
  EXPECT_EQ(playedCount("wrongBuzzer 0.30"), 1);
  EXPECT_FALSE(rt().scenes().overlayName());
  // 72 s are added on top of the time already spent in the scene, so the threshold is surely
  // passed whatever the launch took.
  world.runUntil(world.nowMs() + 72000);
  EXPECT_TRUE(world.globals().hintReady.value_or(false));
  tapAt(p.x, p.y);
  world.runUntil(world.nowMs() + 300);
  EXPECT_EQ(rt().scenes().overlayName(), "popup");
}

TEST_F(GameSceneTest, AfterHideNothingOfTheVisitRuns) {
  // Taken during the visit, so the count includes the tiles' frame functions.
  const std::size_t framesBefore = rt().frames().count();
  world.server().script({Reply{envelope(kResults)}});
  spell("ANGLERS");
  tapPlay();
  world.runUntil(world.nowMs() + 2000);
  ASSERT_EQ(rt().scenes().currentSceneName(), "sceneResults2");
  EXPECT_EQ(scene().board(), nullptr);
  EXPECT_LT(rt().frames().count(), framesBefore);  // the tiles' frame functions are gone
  EXPECT_EQ(rt().physics().bodyCount(), 0u);       // tiles and borders
  EXPECT_EQ(rt().transitions().running(), 0u);     // scroller, star, alternation
  EXPECT_EQ(rt().events().listenerCount("tilesToFront"), 0u);
  const auto tracedBefore = traced.size();
  // 80 s outlasts both the 72 s of the hint and the 45 s round of the scroller, so a timer left
  // over from the visit would have had time to add a trace line.
  world.runUntil(world.nowMs() + 80000);
  EXPECT_EQ(traced.size(), tracedBefore);
}

// A scene that starts a tween on its view as it comes in, before the game scene's hide.
class TweeningScene : public platform::Scene {
 public:
  explicit TweeningScene(platform::Runtime& rt) : rt_(rt) {}
  void show(platform::ScenePhase phase, platform::Group& view, const nlohmann::json&) override {
    // Acts in the `will` phase only; without this the `did` phase would add a second box and
    // restart the tween.
    if (phase != platform::ScenePhase::will) return;
    box = view.add<platform::RectShape>(10, 10);
    // The tween belongs to this scene's own scope, which is released in its `did` hide and not by
    // the game scene.
    visit_.emplace(rt_);
    visit_->to(box, {.x = 200}, {.timeMs = 1000, .onComplete = [this] { ++completed; }});
  }
  void hide(platform::ScenePhase phase, platform::Group&) override {
    if (phase == platform::ScenePhase::did) visit_.reset();
  }
  std::shared_ptr<platform::RectShape> box;
  int completed = 0;

 private:
  platform::Runtime& rt_;
  std::optional<platform::Scope> visit_;
};

TEST_F(GameSceneTest, TransitionsOfOtherOwnersOutliveTheGamesHide) {
  auto next = std::make_shared<TweeningScene>(rt());
  rt().scenes().registerScene("sceneTweening", next);
  auto loose = std::make_shared<platform::RectShape>(10, 10);
  rt().stage().insert(loose);
  bool looseDone = false;
  // Started on the runtime itself, with no scope at all. If the game's hide cancelled every
  // running transition, this callback would never come.
  rt().transitions().to(loose, {.alpha = 0}, {.timeMs = 1000, .onComplete = [&] { looseDone = true; }});
  spell("ANGLERS");  // the play button's star grows and shimmers
  rt().scenes().gotoScene("sceneTweening", {}, {.timeMs = 300});
  world.runUntil(world.nowMs() + 2000);
  ASSERT_EQ(rt().scenes().currentSceneName(), "sceneTweening");
  // Just one completion: the tween was neither cancelled nor started twice.
  EXPECT_EQ(next->completed, 1);
  EXPECT_DOUBLE_EQ(next->box->x, 200);
  EXPECT_TRUE(looseDone);
  // After 2 s both 1000 ms tweens have ended by themselves, so anything still running would have
  // to come from the game scene.
  EXPECT_EQ(rt().transitions().running(), 0u);  // and none of the game's own is left
}

// A scene that starts nothing.
class EmptyScene : public platform::Scene {};

TEST_F(GameSceneTest, AVisitLeavesNoTimerTweenTextOrListenerBehind) {
  rt().scenes().registerScene("sceneEmpty", std::make_shared<EmptyScene>());
  // A snapshot of what a visit can leave behind. The defaulted comparison covers each field, so a
  // field added here is checked without further code.
  struct Counts {
    std::size_t timers, tweens, texts, frames, bodies, contacts, toFront;
    bool operator==(const Counts&) const = default;
  };
  auto counts = [this] {
    return Counts{rt().timers().pending(),
                  rt().transitions().running(),
                  world.ctx().texts().liveTextCount(),
                  rt().frames().count(),
                  rt().physics().bodyCount(),
                  rt().physics().contactListenerCount(),
                  rt().events().listenerCount("tilesToFront")};
  };
  // Past start-up's one-off watch of the first game frames, which is no part of a visit.
  world.runUntil(world.nowMs() + 3000);
  // The baseline is taken in a scene that starts nothing, so whatever is added later comes from
  // the one game visit in between.
  rt().scenes().gotoScene("sceneEmpty");
  world.runUntil(world.nowMs() + 100);
  const Counts before = counts();
  rt().scenes().gotoScene("sceneGame");
  world.runUntil(world.nowMs() + 7000);  // a hint step, the clock, the scroller waiting
  spell("ANGLERS");                      // the countdown, the play button's alternation and star
  const Counts during = counts();
  // These make sure the visit really did start things; without them the equality below could hold
  // for a scene that did nothing.
  EXPECT_GT(during.timers, before.timers);
  EXPECT_GT(during.tweens, before.tweens);
  EXPECT_GT(during.texts, before.texts);
  EXPECT_GT(during.frames, before.frames);
  EXPECT_GT(during.bodies, before.bodies);
  rt().scenes().gotoScene("sceneEmpty");
  // Counted straight after the change of scene, with no time passed, so the hide has to release
  // everything itself and may not leave it to a later frame.
  EXPECT_EQ(counts(), before);
  EXPECT_FALSE(scene().countDownChannel());
  const auto tracedBefore = traced.size();
  const int playedBefore = static_cast<int>(played.size());
  world.runUntil(world.nowMs() + 80000);
  EXPECT_EQ(traced.size(), tracedBefore);
  EXPECT_EQ(static_cast<int>(played.size()), playedBefore);  // no hint tick, no bounce buzz
}

TEST_F(GameSceneTest, OnceAnsweredTheRackStaysAsItIsWhileTheResultsAreOnTheirWay) {
  world.server().script({Reply::heldUntilReleased(envelope(kResults))});
  spell("ANGLERS");
  tapPlay();
  // The results request stays unanswered: the clock moves without waiting for it.
  auto advance = [this](double ms) { rt().advance(ms); };
  ASSERT_EQ(scene().playButton()->state(), PlayButtonState::grey);
  // Remembered so that the checks below count only sounds played after the answer was accepted.
  const int countdowns = playedCount("countDown"), ticks = playedCount("sonar1");
  // The player pulls a tile out of the rack and puts it back.
  const RackPlace p = scene().rack()->getPosition(3);
  rt().touch({platform::TouchPhase::began, p.x, p.y, 0});
  // Drags upwards in five steps of 30, ending 150 above the place, with 20 ms between them so that
  // frames run during the drag.
  for (int i = 1; i <= 5; ++i) {
    rt().touch({platform::TouchPhase::moved, p.x, p.y - 30 * i, 0});
    advance(20);
  }
  rt().touch({platform::TouchPhase::ended, p.x, p.y - 150, 0});
  advance(100);
  EXPECT_TRUE(scene().rack()->full());
  EXPECT_EQ(scene().playButton()->state(), PlayButtonState::grey);
  // Backspace would take the last letter out of a rack still open to changes; here it must do
  // nothing.
  rt().key("Backspace");
  rt().key("Space");
  advance(13000);  // past the countdown sound and two hint steps
  EXPECT_TRUE(scene().rack()->full());
  EXPECT_EQ(scene().rack()->getAnswer(), "ANGLERS");
  EXPECT_EQ(scene().playButton()->state(), PlayButtonState::grey);
  EXPECT_EQ(playedCount("countDown"), countdowns);
  EXPECT_EQ(playedCount("sonar1"), ticks);
  EXPECT_EQ(rt().scenes().currentSceneName(), "sceneGame");
  // Only now can the results open, which shows that the wait above blocked input and timers but
  // not the answer itself.
  world.server().releaseHeld();
  world.runUntil(world.nowMs() + 1000);
  EXPECT_EQ(rt().scenes().currentSceneName(), "sceneResults2");
}

// Laid out again for a new window size, the rack keeps what the player placed, place by place,
// and a full one is still ready to play; letters kept for another day's puzzle are not put back.
TEST_F(GameSceneTest, ShownAgainTheRackKeepsThePlacedLetters) {
  // Reads the rack as text with "_" for an empty place. Places count from 1.
  auto rackLetters = [this] {
    std::string letters;
    for (int i = 1; i <= kRackPlaces; ++i) letters += scene().rack()->getPosition(i).character.value_or('_');
    return letters;
  };
  auto placedTiles = [this] {
    return std::count_if(scene().board()->tiles().begin(), scene().board()->tiles().end(),
                         [](const auto& t) { return t->placed(); });
  };
  spell("ANG");
  rt().key("Backspace");  // the last one back: places 1 and 2 stay
  world.runUntil(world.nowMs() + 100);
  // The G that Backspace sent back is loose again, so it can be tapped a second time and the rack
  // reads ANGL.
  spell("GL");
  ASSERT_EQ(rackLetters(), "ANGL___");
  rt().scenes().showAgain();
  world.runUntil(world.nowMs() + 100);
  EXPECT_EQ(rackLetters(), "ANGL___");
  // The restored letters must be real tiles of the new board, so the number of placed tiles has to
  // agree with the four letters.
  EXPECT_EQ(placedTiles(), 4);
  EXPECT_EQ(scene().playButton()->state(), PlayButtonState::hidden);

  spell("ERS");
  ASSERT_EQ(scene().playButton()->state(), PlayButtonState::shown);
  rt().scenes().showAgain();
  world.runUntil(world.nowMs() + 100);
  EXPECT_EQ(rackLetters(), "ANGLERS");
  EXPECT_EQ(scene().playButton()->state(), PlayButtonState::shown);

  // All seven letters fit today's tiles too, so the other puzzle id is the only reason left for
  // not putting them back.
  rt().scenes().gotoScene(
      "sceneGame",
      {{"rack", {{"puzzle", testing::kYesterdayId}, {"places", {"A", "N", "G", "L", "E", "R", "S"}}}}});
  world.runUntil(world.nowMs() + 100);
  EXPECT_EQ(rackLetters(), "_______");
  EXPECT_EQ(placedTiles(), 0);
}

TEST_F(GameSceneTest, ASuspendLetsGoOfAHeldTileWhereItIs) {
  // The tile loses its physics body while it is held. Suspending in mid-drag has to give the body
  // back and undo the held look, or the tile would hang where it is, out of reach of physics.
  Tile& t = *scene().board()->tiles()[2];
  const double x0 = t.x(), y0 = t.y();
  rt().touch({platform::TouchPhase::began, x0, y0, 0});
  rt().touch({platform::TouchPhase::moved, x0 + 25, y0 + 10, 0});
  ASSERT_FALSE(t.body);
  rt().suspend();
  rt().resume();
  world.runUntil(world.nowMs() + 50);
  EXPECT_TRUE(t.body);
  EXPECT_FALSE(t.highlight);
  EXPECT_EQ(t.image->width, world.ctx().constants.PLAYING_TILE_SIZE);
  // The tile stays where the finger left it and doesn't return to its start. A tolerance of 1
  // allows for the 50 ms of physics.
  EXPECT_NEAR(t.x(), x0 + 25, 1);
  EXPECT_NEAR(t.y(), y0 + 10, 1);
  const double x1 = t.x();
  // Same touch id as before, but the hold ended with the suspend, so 100 more to the right must
  // not carry the tile along.
  rt().touch({platform::TouchPhase::moved, x0 + 125, y0 + 10, 0});  // the lost touch moves nothing
  EXPECT_NEAR(t.x(), x1, 1);
}

TEST_F(GameSceneTest, TheStoredSoundSettingAppliesAtCreateAndTheButtonSwapsIt) {
  world.globals().settingsStore->sWrite("sound", "off");
  rt().scenes().gotoScene("sceneGame");  // a new visit reads the setting
  world.runUntil(world.nowMs() + 100);
  EXPECT_EQ(rt().audio().volume(0), 0);
  ui::Button& sound = *scene().barButton(2);
  EXPECT_EQ(sound.state(), 2);  // "soundoff" shown
  const ui::ButtonPosition p = sound.getPosition();
  tapAt(p.x, p.y);
  world.runUntil(world.nowMs() + 200);
  // One tap has to change three things together: the volume, the face of the button and the stored
  // setting, which the next visit reads.
  EXPECT_EQ(rt().audio().volume(0), 1);
  EXPECT_EQ(sound.state(), 1);
  EXPECT_EQ(world.globals().settingsStore->sRead("sound"), platform::Json("on"));
}

TEST_F(GameSceneTest, TheScrollerIsRebuiltEvery45SecondsUnderTheTiles) {
  // Recognises the scroller by "GMT" in its text and returns its address, so comparing two results
  // tells whether it is still the same object.
  auto scrollerNow = [this]() -> const platform::DisplayObject* {
    for (const auto& child : rt().scenes().currentView()->children())
      if (auto text = child->textContent(); text && text->find("GMT") != std::string::npos)
        return child.get();
    return nullptr;
  };
  const platform::DisplayObject* first = scrollerNow();
  ASSERT_NE(first, nullptr);
  // Stops just short of the 45 s round; the 2 s that follow carry it past the rebuild.
  world.runUntil(world.nowMs() + 44000);
  EXPECT_EQ(scrollerNow(), first);  // 15 s waiting, 30 s running
  world.runUntil(world.nowMs() + 2000);
  EXPECT_NE(scrollerNow(), first);
  const platform::Group& view = *rt().scenes().currentView();
  // The newest scroller sits under every tile.
  std::size_t scrollerAt = 0, firstTileAt = view.numChildren();
  for (std::size_t i = 0; i < view.numChildren(); ++i) {
    const auto& child = view.children()[i];
    if (auto text = child->textContent(); text && text->find("GMT") != std::string::npos) scrollerAt = i;
    if (child->name.rfind("tile ", 0) == 0) firstTileAt = std::min(firstTileAt, i);
  }
  // The index starts at 0, so a value above it also proves that a scroller was found.
  EXPECT_GT(scrollerAt, 0u);
  EXPECT_LT(scrollerAt, firstTileAt);
  int scrollers = 0;
  for (const auto& child : view.children())
    if (auto text = child->textContent(); text && text->find("GMT") != std::string::npos) ++scrollers;
  EXPECT_EQ(scrollers, 1);  // the old one deleted
}

// The same launch, but the server's reply carries a status and no puzzle.
class NoPuzzleTest : public GameSceneTest {
 protected:
  NoPuzzleTest() : GameSceneTest(R"({"status":0})") {}
};

TEST_F(NoPuzzleTest, TheFrameWithoutTilesAndADeafBar) {
  ASSERT_EQ(rt().scenes().currentSceneName(), "sceneGame");
  EXPECT_EQ(scene().board(), nullptr);
  EXPECT_TRUE(scene().barButton(5)->isInactive());
  // There is no board here, so checkAnswer() has to return before it reaches for the rack or the
  // tiles.
  scene().checkAnswer();  // nothing to answer
  EXPECT_FALSE(world.globals().solution);
}

}  // namespace
}  // namespace tr::scenes
