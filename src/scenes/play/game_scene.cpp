/*
 * Runs the screen on which the day's puzzle is played. Two objects hold its state: the view, built
 * in create, and the visit, built in the first phase of show, so create must come first because
 * show uses the view unchecked. The tile board reports through hooks when the rack fills or stops
 * being full; a full rack swaps the clock for the play button and starts a countdown sound. The
 * play button and the Return key lead to checkAnswer, where a right answer locks the visit and
 * requests the results, whose callback changes the scene.
 */
#include "scenes/play/game_scene.hpp"

#include <stdexcept>
#include <utility>

#include "platform/runtime.hpp"
#include "scenes/play/game_clock.hpp"
#include "scenes/play/hint_cover.hpp"
#include "scenes/play/interstitial.hpp"
#include "scenes/play/play_button.hpp"
#include "scenes/play/rack.hpp"
#include "scenes/play/sound_play.hpp"
#include "scenes/play/tiles.hpp"
#include "scenes/screens/popup.hpp"
#include "server/results_download.hpp"
#include "ui/backgrounds.hpp"
#include "ui/button.hpp"
#include "ui/make_text.hpp"
#include "ui/text_styles.hpp"

namespace tr::scenes {

namespace {

constexpr double kScrollerWaitMs = 15000;
constexpr double kScrollerRunMs = 30000;
constexpr double kClockUpdateMs = 1000;
constexpr double kCountdownFadeMs = 500;

}  // namespace

// What the scene's view holds from create to destroy. Its scope ends first, while the members
// its end steps reach are still there.
struct GameScene::View {
  explicit View(platform::Runtime& rt) : scope(rt) {}
  // Members die in reverse order, so without this call the scope, declared first, would end last,
  // after the parts its end steps use were gone.
  ~View() { scope.end(); }
  // Declared first so that it is destroyed last: the hint cover's destructor may still cancel a
  // pending step on it.
  platform::Scope scope;
  platform::Group* group = nullptr;
  std::shared_ptr<ui::BitmapText> header;
  double bottomOfHeader = 0;
  std::shared_ptr<ui::Button> hint, sound, shuffle, recall;
  std::unique_ptr<HintCover> hintCover;
  std::unique_ptr<GameClock> timer;
  std::unique_ptr<PlayButton> playButton;
  std::unique_ptr<Rack> rack;
};

// What one visit starts, from show to hide; its scope ends first, as the view's does.
struct GameScene::Visit {
  explicit Visit(platform::Runtime& rt) : scope(rt) {}
  // The end step set in show reads countDownChannel from this object, which still exists while the
  // destructor's body runs.
  ~Visit() { scope.end(); }
  platform::Scope scope;
  std::unique_ptr<TileBoard> board;
  bool playReady = false;
  // Empty when there is no countdown to stop or fade.
  std::optional<int> countDownChannel;
  ui::ScrollerHolder scrollers;
  std::optional<platform::Scope> scrollerScope;  // the line on show
  bool answered = false;                         // a right answer's results are on their way
};

GameScene::GameScene(SceneContext ctx, TraceFn trace) : ctx_(ctx), trace_(std::move(trace)) {}

// Defined here, where View and Visit are complete, because unique_ptr needs the full type to
// delete them.
GameScene::~GameScene() = default;

TileBoard* GameScene::board() const { return visit_ ? visit_->board.get() : nullptr; }
// The view owns these parts, so unlike the board they can also be reached between visits; they
// give null before create and after destroy.
Rack* GameScene::rack() const { return view_ ? view_->rack.get() : nullptr; }
GameClock* GameScene::clock() const { return view_ ? view_->timer.get() : nullptr; }
PlayButton* GameScene::playButton() const { return view_ ? view_->playButton.get() : nullptr; }
HintCover* GameScene::hintCover() const { return view_ ? view_->hintCover.get() : nullptr; }
bool GameScene::playReady() const { return visit_ && visit_->playReady; }
std::optional<int> GameScene::countDownChannel() const {
  return visit_ ? visit_->countDownChannel : std::nullopt;
}
// Slots are the numbers makeBarButton lays out by; 3 and 4 hold no button and give null.
ui::Button* GameScene::barButton(int slot) const {
  if (!view_) return nullptr;
  switch (slot) {
    case 1:
      return view_->hint.get();
    case 2:
      return view_->sound.get();
    case 5:
      return view_->shuffle.get();
    case 6:
      return view_->recall.get();
    default:
      return nullptr;
  }
}

void GameScene::create(platform::Group& view, const nlohmann::json&) {
  platform::Runtime& rt = ctx_.runtime;
  view_ = std::make_unique<View>(rt);
  view_->group = &view;
  // The borders' bodies are added to a started but paused world, which the `did` phase of show
  // sets going.
  rt.physics().start();
  rt.physics().pause();
  view.insert(ctx_.background());
  createBorders(view);
  view_->header = ctx_.title(view_->scope, ui::LargeRed, "TESSARUNE");
  view.insert(view_->header);
  view_->bottomOfHeader = ctx_.constants.TOP_INSET + view_->header->height();
  createBar(view);
  view_->timer = makeGameClock(ctx_, view_->scope, view);
  view_->playButton = makePlayButton(ctx_, view_->scope, view, [this] { checkAnswer(); });
  const auto& c = ctx_.constants;
  // RACK_CENTER_Y counts up from the bottom of the visible area: at a height of 480, a value of
  // 100 gives 380.
  view_->rack = std::make_unique<Rack>(
      view, ctx_.runtime.area().actualWidth(), ctx_.runtime.area().actualHeight() - c.RACK_CENTER_Y,
      c.RACK_PLACE_SIZE, c.PLAYING_TILE_SIZE, c.palette.DARK_RED, c.palette.ORANGE);
}

// With w = 320, h = 480 and t = 50 the top border is centred at (160, -24) and covers y from -49
// to 1. Its width of 420 runs from -50 to 370, so it overlaps the side borders and leaves no gap
// at the corners.
void GameScene::createBorders(platform::Group& view) {
  const double w = ctx_.width(), h = ctx_.height(), t = ctx_.constants.PLAYING_TILE_SIZE;
  struct Border {
    const char* name;
    double x, y, width, height;
  };
  // Just outside the content area, reaching one unit into it. "botom" is its name in the logs.
  const Border borders[] = {{"top", w / 2, -t / 2 + 1, w + 2 * t, t},
                            {"botom", w / 2, h + t / 2 - 1, w + 2 * t, t},
                            {"left", -t / 2 + 1, h / 2, t, h + 2 * t},
                            {"right", w + t / 2 - 1, h / 2, t, h + 2 * t}};
  for (const Border& b : borders) {
    auto rect = view.add<platform::RectShape>(b.width, b.height);
    rect->x = b.x;
    rect->y = b.y;
    rect->fill = {0, 0, 0, 0.1};
    rect->name = std::string("border ") + b.name;
    platform::BodyDef def;
    def.type = platform::BodyType::staticBody;
    def.density = 100;
    def.friction = 0;
    def.bounce = 0.3;
    // The bodies belong to the view's scope, not to a visit's, so they stay from one visit to the
    // next.
    view_->scope.addBody(rect, def, platform::BodyRecord{"Border", b.name, 0});
  }
}

std::shared_ptr<ui::Button> GameScene::makeBarButton(platform::Group& group, const std::string& image,
                                                     int slot, std::function<void()> action,
                                                     std::optional<std::string> image2,
                                                     std::function<void()> action2,
                                                     std::optional<std::string> initialState) {
  const auto& c = ctx_.constants;
  const double b = c.BAR_BUTTON_SIZE, s = c.BAR_SPACER_SIZE;
  const double wv = ctx_.runtime.area().actualWidth(), hv = ctx_.runtime.area().actualHeight();
  const double y = hv - (c.BAR_BOTTOM_SPACER_SIZE + b / 2);
  // Slots 1 to 3 count from the left edge, the others back from the right. With b = 40, s = 10 and
  // a visible width of 320, slots 1 and 2 lie at 30 and 80, slots 5 and 6 at 240 and 290.
  const double x =
      slot <= 3 ? s + b / 2 + (slot - 1) * (b + s) : wv - (s + b / 2 + std::abs(6 - slot) * (b + s));
  ui::ButtonOptions options;
  options.image2 = std::move(image2);
  options.func2 = std::move(action2);
  options.initialState = std::move(initialState);
  return ctx_.button(&group, image, x, y, b, b, std::move(action), std::move(options));
}

void GameScene::createBar(platform::Group& view) {
  view_->hint = makeBarButton(view, "hint", 1, [this] { hintAction(); });
  // The cover is placed by the hint button's position, so the button must exist first.
  view_->hintCover = makeHintCover(ctx_, view_->scope, view, view_->hint->getPosition());
  // Stays empty without a store, without an entry or when the entry is not a string; empty counts
  // as "on" below.
  std::optional<std::string> sound;
  if (ctx_.globals.settingsStore)
    if (auto v = ctx_.globals.settingsStore->sRead("sound"); v && v->is_string())
      sound = v->get<std::string>();
  platform::Audio& audio = ctx_.runtime.audio();
  if (!sound || *sound == "on") audio.setVolume(0, 1);
  // A stored string other than "on" or "off" leaves the volume as it was.
  if (sound == "off") audio.setVolume(0, 0);
  // Both sound actions copy this lambda; it holds just `this`, so it stays usable after createBar
  // returns.
  auto writeSound = [this](const char* value) {
    if (ctx_.globals.settingsStore) ctx_.globals.settingsStore->sWrite("sound", value);
  };
  view_->sound = makeBarButton(
      view, "soundon", 2,
      [this, writeSound] {
        ctx_.runtime.audio().setVolume(0, 0);
        writeSound("off");
      },
      "soundoff",
      [this, writeSound] {
        ctx_.runtime.audio().setVolume(0, 1);
        writeSound("on");
      },
      sound == "off" ? std::optional<std::string>("off") : std::nullopt);
  view_->shuffle = makeBarButton(view, "shuffle", 5, [this] {
    if (!visit_ || !visit_->board) return;
    try {
      visit_->board->scatterTiles();
    } catch (const std::exception&) {
      // A tile without its body is skipped; nothing else can go wrong worth stopping for.
    }
  });
  view_->recall = makeBarButton(view, "recall", 6, [this] { arrangeTiles(false); });
}

// Called once per phase. A phase other than `did` builds a new visit with the world paused; `did`
// then starts the clock's updates and the physics, and does nothing more if no visit was built.
void GameScene::show(platform::ScenePhase phase, platform::Group& view, const nlohmann::json& params) {
  platform::Runtime& rt = ctx_.runtime;
  rt.physics().start();
  rt.physics().pause();
  // Without gravity nothing pulls the tiles down the screen.
  rt.physics().setGravity({0, 0});
  if (phase == platform::ScenePhase::did) {
    if (!visit_) return;
    if (puzzle_) {
      // Brings the clock up to date at once, as the first timed update comes a second later.
      view_->timer->update();
      visit_->scope.after(
          kClockUpdateMs,
          [this] {
            if (view_) view_->timer->update();
          },
          0);
    }
    rt.physics().start();
    return;
  }

  visit_ = std::make_unique<Visit>(rt);
  // The view's parts stop what this visit set going (the hint's steps, the button's animation,
  // the countdown) when it ends.
  visit_->scope.atEnd([this, &rt, visit = visit_.get()] {
    if (view_) {
      view_->hintCover->stop();
      view_->playButton->stop();
    }
    if (visit->countDownChannel) rt.audio().stop(*visit->countDownChannel);
  });
  // Taken over for the whole visit, so the letters, the answer check and the hint belong to the
  // same puzzle even if the global one changes meanwhile.
  puzzle_ = ctx_.globals.puzzle;
  prepareInterstitial(ctx_);
  // The hint cover sets this to true after its last step; left over from an earlier visit, it
  // would open the hint at once.
  ctx_.globals.hintReady = false;
  if (!puzzle_) {
    // Nothing to play: the frame alone, the bar deaf. The freshness loop brings the next puzzle.
    for (ui::Button* b : {view_->hint.get(), view_->sound.get(), view_->shuffle.get(), view_->recall.get()})
      b->inactive();
    view_->playButton->start();
    trace("game no puzzle");
    return;
  }
  view_->hintCover->start();
  TileBoardHooks hooks;
  hooks.onFull = [this] { rackFull(); };
  hooks.onNotFull = [this] { rackNotFull(); };
  hooks.playReady = [this] { return visit_ && visit_->playReady; };
  hooks.trace = [this](const std::string& line) { trace(line); };
  visit_->board =
      std::make_unique<TileBoard>(ctx_, visit_->scope, view, rt.sceneLayer(), *view_->rack, hooks);
  // The tiles must exist before arrangeTiles, which counts them to choose a layout.
  visit_->board->makeTiles(mixLetters(puzzle_->letters, ctx_.rng()));
  arrangeTiles(true);
  startScrollerCycle();
  view_->playButton->start();
  startGameClockForPuzzle(ctx_, *view_->timer, puzzle_->id);
  view_->rack->start();
  // Both are reset before placeAgain: if the letters put back fill the rack, rackFull sets them,
  // and a later reset would lose the countdown's channel.
  visit_->playReady = false;
  visit_->countDownChannel.reset();
  placeAgain(params);  // onto the cleared rack, as if placed now
  // A suspend ends every touch: a tile held when the app went away is let go where it is.
  visit_->scope.onSystem([this](platform::SystemEventType type) {
    if (type == platform::SystemEventType::applicationSuspend && visit_ && visit_->board)
      visit_->board->releaseAll();
  });
  // The desktop keys are heard for the visit only.
  visit_->scope.atEnd(
      [&rt, id = rt.keys().listen([this](const std::string& k) { key(k); })] { rt.keys().ignore(id); });
}

// Showing again replaces the visit, and the results request is held by the visit's scope.
bool GameScene::canShowAgain() const { return !visit_ || !visit_->answered; }

nlohmann::json GameScene::paramsToShowAgain(const nlohmann::json& params) const {
  nlohmann::json again = params.is_object() ? params : nlohmann::json::object();
  // Letters that came in with the old parameters must not return; the rack as it is now replaces
  // them.
  again.erase("rack");
  if (!visit_ || !visit_->board || !puzzle_) return again;
  nlohmann::json places = nlohmann::json::array();
  for (int i = 1; i <= kRackPlaces; ++i) {
    const std::optional<char> c = view_->rack->getPosition(i).character;
    // An empty place is stored as null so that the index keeps giving the place: C on place 1 and
    // A on place 3 begin the list as "C", null, "A".
    places.push_back(c ? nlohmann::json(std::string(1, *c)) : nlohmann::json());
  }
  again["rack"] = {{"puzzle", puzzle_->id}, {"places", std::move(places)}};
  return again;
}

void GameScene::placeAgain(const nlohmann::json& params) {
  const auto rack = params.is_object() ? params.find("rack") : params.end();
  if (rack == params.end() || !rack->is_object()) return;
  // Only onto the puzzle they were placed for: a new day's letters start afresh.
  const auto puzzle = rack->find("puzzle");
  const auto places = rack->find("places");
  // The type is tested before the number is read, since reading a non-number would throw. The
  // caller guarantees puzzle_, which is not checked here.
  if (puzzle == rack->end() || !puzzle->is_number_integer() || puzzle->get<std::int64_t>() != puzzle_->id ||
      places == rack->end() || !places->is_array())
    return;
  for (std::size_t i = 0; i < places->size() && i < static_cast<std::size_t>(kRackPlaces); ++i) {
    const nlohmann::json& letter = (*places)[i];
    // Nulls and strings that are not one character long are skipped. Index 2 goes to place 3, as
    // the rack counts from 1.
    if (letter.is_string() && letter.get<std::string>().size() == 1)
      visit_->board->placeAgain(letter.get<std::string>()[0], static_cast<int>(i) + 1);
  }
}

// The earlier phase changes nothing, so the visit keeps running until the scene is fully hidden.
void GameScene::hide(platform::ScenePhase phase, platform::Group&) {
  if (phase != platform::ScenePhase::did || !visit_) return;
  ctx_.runtime.physics().pause();
  visit_.reset();  // its scope ends everything the visit started, and only that
}

void GameScene::destroy(platform::Group&) {
  if (!view_) return;
  // The cover's destructor stops its steps but leaves its shape in the group, so the shape is
  // removed here.
  view_->hintCover->cleanup();
  view_.reset();  // the title and the clock's text go with the view's scope
}

// Used for the first layout and for recall, told apart by `initial`. It measures the screen, lets
// chooseArrangement pick the positions and hands them to the board.
void GameScene::arrangeTiles(bool initial) {
  if (!visit_ || !visit_->board || !view_) return;
  const auto& area = ctx_.runtime.area();
  LayoutMeasures m;
  m.contentWidth = ctx_.width();
  m.visibleWidth = area.actualWidth();
  m.visibleHeight = area.actualHeight();
  m.tileSize = ctx_.constants.PLAYING_TILE_SIZE;
  m.bottomOfHeader = view_->bottomOfHeader;
  m.titleHeight = view_->header ? view_->header->height() : 0;
  m.squash = ctx_.globals.SQUASH.value_or(false);
  const int n = static_cast<int>(visit_->board->tiles().size());
  const Arrangement a = chooseArrangement(n, m, initial, ctx_.globals.lastRecallChoice, ctx_.rng());
  // The family drawn is remembered, not the one used, which can differ; the next call passes it
  // back to chooseArrangement.
  ctx_.globals.lastRecallChoice = a.drawnFamily;
  trace("arrange family " + std::to_string(a.family) + " " + a.variant + " (drawn " +
        std::to_string(a.drawnFamily) + ")");
  visit_->board->moveTo(a.positions);
}

void GameScene::startScrollerCycle() {
  if (!visit_ || !view_) return;
  Visit& v = *visit_;
  // The two slots take turns: the first line goes into 1, the next finds 1 taken and goes into 2,
  // then 1 is erased and free again for the third.
  const int slot = v.scrollers.count(1) == 0 ? 1 : 2;
  const int other = slot == 1 ? 2 : 1;
  ui::makeScroller(ctx_.texts(), ctx_.width(), ui::getScrollerText(ctx_.runtime.clock()),
                   view_->bottomOfHeader, v.scrollers, slot, puzzle_ ? puzzle_->difficulty : std::nullopt);
  v.scrollers.erase(other);
  // Each line's text and tween belong to a scope of their own: the new line's ends the old one's,
  // which deletes the old text.
  v.scrollerScope.emplace(v.scope);
  const ui::ScrollerLine& line = v.scrollers.at(slot);
  ctx_.own(*v.scrollerScope, line.text);
  view_->group->insert(line.text);
  // The line was just inserted above what the view already held, so the tiles are called forward
  // again, the selected one after the rest.
  ctx_.runtime.events().post({"tilesToFront"});
  ctx_.runtime.events().post({"selectedTileToFront"});
  // A line waits 15 s and runs for 30 s, so the next one replaces it after 45 s. The tween belongs
  // to the line's scope, so the cycle stops with the visit.
  v.scrollerScope->to(
      line.text, {.x = line.backToStartX},
      {.timeMs = kScrollerRunMs, .delayMs = kScrollerWaitMs, .onComplete = [this] { startScrollerCycle(); }});
}

void GameScene::rackFull() {
  if (!visit_ || visit_->answered) return;
  visit_->playReady = true;
  view_->timer->invisible();
  view_->playButton->visible();
  visit_->countDownChannel =
      playSound(ctx_, shell::SoundId::countDown, 1, [this, visit = visit_.get()](bool completed) {
        // Only the visit that started it, and only when it ran out.
        if (completed && visit_.get() == visit) bounceTiles();
      });
  // Channel 0 counts as no channel, so nothing later tries to stop or fade it.
  if (visit_->countDownChannel == 0) visit_->countDownChannel.reset();
}

void GameScene::rackNotFull() {
  // Once answered the button stays grey and the countdown silent, whatever the tiles do.
  if (!visit_ || visit_->answered) return;
  visit_->playReady = false;
  view_->timer->visible();
  view_->playButton->invisible();
  // The channel is forgotten while it is still fading, so a rack filled again within that half
  // second starts a countdown of its own.
  if (visit_->countDownChannel) ctx_.runtime.audio().fadeOut(*visit_->countDownChannel, kCountdownFadeMs);
  visit_->countDownChannel.reset();
}

void GameScene::bounceTiles() {
  if (visit_ && visit_->board && !visit_->answered) visit_->board->bounceTiles();
}

// Does nothing without a puzzle, when a new day is due or when the rack gives no answer. A wrong
// answer buzzes and bounces the tiles, leaving the visit open for another try.
void GameScene::checkAnswer() {
  if (!visit_ || !puzzle_ || ctx_.newDayDue()) return;
  // One right answer, one results request and one change of scene, however often it is tapped.
  if (visit_->answered) return;
  const std::optional<std::string> answer = view_->rack->getAnswer();
  if (!answer) return;
  const bool right = puzzle_->isSolution(*answer);
  trace("checkAnswer " + *answer + (right ? " right" : " wrong"));
  platform::Audio& audio = ctx_.runtime.audio();
  if (!right) {
    playSound(ctx_, shell::SoundId::wrongBuzzer, 1);
    bounceTiles();
    return;
  }
  // Set before the steps below, because rackFull, rackNotFull, bounceTiles and key all test it; a
  // report from the board can then no longer bring back the clock or start a new countdown.
  visit_->answered = true;
  // The solved word stays on the rack while the results are on their way.
  if (visit_->board) visit_->board->freeze();
  view_->hintCover->stop();
  view_->playButton->grey();
  playSound(ctx_, shell::SoundId::rightBuzzer, 1);
  ctx_.globals.solution = *answer;
  for (ui::Button* b : {view_->hint.get(), view_->sound.get(), view_->shuffle.get(), view_->recall.get()})
    b->inactive();
  if (visit_->countDownChannel) audio.stop(*visit_->countDownChannel);
  if (ctx_.globals.didComplete) {
    // Cleared first so that the store holds this puzzle alone: after puzzle 42 its one entry is
    // "42" with the value 1.
    ctx_.globals.didComplete->clear();
    ctx_.globals.didComplete->sWrite(std::to_string(puzzle_->id), 1);
  }
  view_->timer->update();
  // The visit's scope holds the request, which ties it to this visit.
  visit_->scope.keep(server::downloadResults(ctx_.api, [this] {
    ctx_.runtime.scenes().gotoScene("sceneResults2", {{"ad", true}, {"ft", true}});
  }));
}

void GameScene::hintAction() {
  if (!puzzle_ || !puzzle_->hint) return;  // without a hint the button only clicks
  // An unset flag counts as not ready.
  if (ctx_.globals.hintReady.value_or(false)) {
    makeHintPopup(ctx_, *puzzle_->hint);
    return;
  }
  auto buzzer = sharedSound(ctx_, shell::SoundId::wrongBuzzer);
  // The sound is tested first because its length is read here; a buzzer of 800 ms passes 400 as
  // the last argument.
  if (buzzer) playSound(ctx_.runtime.audio(), buzzer, 0.3, {}, buzzer->durationMs() / 2);
}

void GameScene::key(const std::string& name) {
  // Keys are ignored while an overlay is open, so typing under a popup moves no tiles.
  if (!visit_ || !visit_->board || visit_->answered || ctx_.runtime.scenes().overlayName()) return;
  if (name.size() == 1 && name[0] >= 'A' && name[0] <= 'Z') {
    visit_->board->tapLetter(name[0]);
  } else if (name == "Backspace") {
    visit_->board->sendBackLastPlaced();
  } else if (name == "Return") {
    // Return works just when the rack is full, which is when the play button is on show.
    if (visit_->playReady) checkAnswer();
  } else if (name == "Space") {
    // Space follows the shuffle button, so it is dead whenever the button is inactive.
    if (view_->shuffle && !view_->shuffle->isInactive() && !ctx_.newDayDue()) visit_->board->scatterTiles();
  }
}

// One scene object serves every visit, which is why what changes lives in the view and the visit.
void registerGameScene(const SceneContext& ctx, TraceFn trace) {
  ctx.runtime.scenes().registerScene("sceneGame", std::make_shared<GameScene>(ctx, std::move(trace)));
}

}  // namespace tr::scenes
