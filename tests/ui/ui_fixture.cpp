/*
 * Generates the image sheets, fonts and button sound that the UI tests draw with, and assembles a
 * headless world around them. Lists of frame names and sizes go through one sheet writer, which
 * packs them and writes a PNG with a matching JSON description. The result is built once in the
 * build tree and shared by later test processes. UiWorld creates constants, then the runtime, then
 * the renderer and sheets that draw on it, and tears them down in reverse. Its remaining methods
 * call the real UI makers with the world's own parts filled in.
 */
#include "ui_fixture.hpp"

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "glyph_tables.hpp"
#include "platform/backend.hpp"
#include "shell/constants.hpp"
#include "shell/day.hpp"
#include "ui/artwork.hpp"
#include "ui/backgrounds.hpp"
#include "ui/formatting.hpp"
#include "ui/graphic_sheets.hpp"
#include "ui/text_renderer.hpp"
#include "ui/text_styles.hpp"

namespace tr::ui::testing {

namespace fs = std::filesystem;
using platform::sdl::testing::writePng;
using platform::sdl::testing::writeWav;

// Packs the colour as red, green, blue, alpha from the high byte down. Channels stay between 40
// and 239, so a frame can't be mistaken for the transparent gaps, and colours repeat only after
// 200 frames because the multipliers share no factor with 200. Frame 1 gives 107, 171, 69.
std::uint32_t frameColour(int frameNumber) {
  // Distinct, fully opaque colours.
  const std::uint32_t r = static_cast<std::uint32_t>(40 + (frameNumber * 67) % 200);
  const std::uint32_t g = static_cast<std::uint32_t>(40 + (frameNumber * 131) % 200);
  const std::uint32_t b = static_cast<std::uint32_t>(40 + (frameNumber * 29) % 200);
  return (r << 24) | (g << 16) | (b << 8) | 0xff;
}

// Lays the frames out once at single size, then writes the PNG and JSON for one factor or for
// four. The list is taken by value because it is sorted here, so callers may pass frames in
// whatever order they like.
void writeSheet(const std::string& dir, const std::string& file, std::vector<FrameSpec> frames,
                bool variants) {
  fs::create_directories(dir);
  // Frame numbers follow the byte order of the names, not the order in which the caller listed
  // them.
  std::sort(frames.begin(), frames.end(),
            [](const FrameSpec& a, const FrameSpec& b) { return a.name < b.name; });
  struct Placed {
    int x, y;
  };
  std::vector<Placed> at;
  int x = 0, y = 0, shelf = 0, contentW = 0;
  constexpr int kMaxRow = 1024;
  // Fills rows from left to right and starts a new one when the next frame would pass 1024. Of 26
  // tiles 40 wide, 25 end at 1000 and the last would reach 1040, so it goes to x 0, y 40 and the
  // sheet is 1000 by 80.
  for (const FrameSpec& f : frames) {
    if (x > 0 && x + f.width > kMaxRow) {
      x = 0;
      y += shelf;
      shelf = 0;
    }
    at.push_back({x, y});
    x += f.width;
    contentW = std::max(contentW, x);
    shelf = std::max(shelf, f.height);
  }
  // The last row's height is still only in shelf, as y grows when a new row starts.
  const int contentH = y + shelf;

  // Positions are multiplied rather than packed again, so a frame has the same place and number in
  // the larger variants.
  for (int factor : variants ? std::vector<int>{1, 2, 3, 4} : std::vector<int>{1}) {
    nlohmann::json desc;
    desc["sheet"]["sheetContentWidth"] = contentW * factor;
    desc["sheet"]["sheetContentHeight"] = contentH * factor;
    desc["sheet"]["frames"] = nlohmann::json::array();
    for (std::size_t i = 0; i < frames.size(); ++i) {
      nlohmann::json f = {{"x", at[i].x * factor},
                          {"y", at[i].y * factor},
                          {"width", frames[i].width * factor},
                          {"height", frames[i].height * factor}};
      // The source size is written only for frames that give one. It may differ from the frame:
      // the hand is 109 x 91 with a source of 108 x 90, which at factor 2 becomes 218 x 182 and
      // 216 x 180.
      if (frames[i].source) {
        f["sourceX"] = 0;
        f["sourceY"] = 0;
        f["sourceWidth"] = frames[i].source->first * factor;
        f["sourceHeight"] = frames[i].source->second * factor;
      }
      desc["sheet"]["frames"].push_back(f);
      // The index counts from 1, while the vector counts from 0.
      desc["frameIndex"][frames[i].name] = static_cast<int>(i + 1);
    }
    // Single size has no suffix; factor 2 gives names ending in "@2_0x".
    const std::string suffix = factor == 1 ? "" : "@" + std::to_string(factor) + "_0x";
    // The temporary stream closes at the end of the statement, so the description is complete on
    // disk before the image is written.
    std::ofstream(dir + "/" + file + suffix + ".json") << desc.dump();

    // Each frame a solid colour; the gaps transparent.
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(contentW * factor) * (contentH * factor), 0);
    for (std::size_t i = 0; i < frames.size(); ++i) {
      for (int py = at[i].y * factor; py < (at[i].y + frames[i].height) * factor; ++py) {
        for (int px = at[i].x * factor; px < (at[i].x + frames[i].width) * factor; ++px) {
          // Colours use the same number as the frame index, so a pixel tells which frame was
          // drawn.
          pixels[static_cast<std::size_t>(py) * contentW * factor + px] =
              frameColour(static_cast<int>(i + 1));
        }
      }
    }
    const int w = contentW * factor;
    writePng(dir + "/" + file + suffix + ".png", w, contentH * factor,
             [&](int px, int py) { return pixels[static_cast<std::size_t>(py) * w + px]; });
  }
}

namespace {

// Square frames named by prefix and capital. They are already in byte order, so A is frame 1 and Z
// is frame 26.
std::vector<FrameSpec> lettered(const std::string& prefix, int size) {
  std::vector<FrameSpec> out;
  for (char c = 'A'; c <= 'Z'; ++c) out.push_back({prefix + c, size, size, std::nullopt});
  return out;
}

// Frame names of the small fonts in frame order (the character string's order).
std::vector<std::string> smallNames() {
  // The order must survive the sort in writeSheet. It does because digits come before capitals and
  // capitals before the underscore in ASCII, and the symbol names are listed alphabetically.
  std::vector<std::string> names;
  for (char c = '0'; c <= '9'; ++c) names.push_back(std::string("SY_") + c);
  for (char c = 'A'; c <= 'Z'; ++c) names.push_back(std::string("SY_") + c);
  for (const char* n :
       {"AMP",    "APOS", "BRA_L",    "BRA_R", "COLON", "COMMA",     "DASH",  "EQUALS", "EX",   "ND", "PERC",
        "PERIOD", "PLUS", "QUESTION", "QUOTE", "RD",    "SEMICOLON", "SLASH", "ST",     "STAR", "TH"}) {
    names.push_back(std::string("SY__") + n);
  }
  return names;
}

// Pairs names and sizes by position, so sizes needs at least as many entries as names.
std::vector<FrameSpec> sized(const std::vector<std::string>& names,
                             const std::vector<std::pair<int, int>>& sizes) {
  std::vector<FrameSpec> out;
  for (std::size_t i = 0; i < names.size(); ++i)
    out.push_back({names[i], sizes[i].first, sizes[i].second, {}});
  return out;
}

}  // namespace

void writeGameAssets(const std::string& dir) {
  const std::string sheets = dir + "/image_sheets";
  writeSheet(sheets, "background_letter_tiles", lettered("b", 20), true);
  writeSheet(sheets, "playing_tiles", lettered("P", 40), true);
  std::vector<FrameSpec> buttons;
  for (const char* n : {"close", "facebook", "hint", "recall", "review", "share", "shuffle", "soundoff",
                        "soundon", "yesterday"}) {
    buttons.push_back({n, 110, 110, std::nullopt});
  }
  // Sorting mixes these with the square buttons: ok becomes frame 4, after close, facebook and
  // hint.
  for (const char* n : {"ok", "play1", "play2"}) buttons.push_back({n, 220, 108, std::make_pair(220, 108)});
  writeSheet(sheets, "buttons", buttons, true);
  writeSheet(sheets, "buttons2",
             {{"hand", 109, 91, std::make_pair(108, 90)},
              {"hand2", 167, 312, std::make_pair(167, 311)},
              {"logo_trans", 300, 390, std::make_pair(300, 389)}},
             true);
  writeSheet(sheets, "buttons3", {{"ok2", 295, 146, std::make_pair(295, 145)}}, true);
  writeSheet(sheets, "flags", {{"fr", 30, 30, {}}, {"gb", 30, 30, {}}, {"us", 30, 30, {}}}, true);

  std::vector<std::string> red;
  for (char c = 'A'; c <= 'Z'; ++c) red.push_back(std::string("LR_") + c);
  const std::string fonts = dir + "/fonts";
  // The fonts are written at single size only, and their frame sizes are the source pixels that
  // charset scales multiply.
  writeSheet(fonts, "large_red", sized(red, kLargeRedSizes), false);
  writeSheet(fonts, "small_yellow", sized(smallNames(), kSmallSizes), false);
  std::vector<std::string> black = smallNames();
  // The suffix makes the black names differ from the yellow ones without changing their order.
  // Even "SY__ST-4" stays before "SY__STAR-5", because the hyphen sorts before the letter A.
  for (std::size_t i = 0; i < black.size(); ++i) black[i] += "-" + std::to_string(i % 10);
  // Byte order of the black names must stay the frame order: "SY_0-0" < "SY_1-1" < ... holds.
  writeSheet(fonts, "small_black", sized(black, kSmallSizes), false);
}

// The file goes where UiWorld looks for it under the assets directory.
std::string writeButtonSound(const std::string& dir) {
  fs::create_directories(dir + "/nav_sounds");
  const std::string path = dir + "/nav_sounds/button.wav";
  writeWav(path, 50);
  return path;
}

const std::string& sharedFixtureAssets() {
  // The static runs this once per process; later calls return the stored path.
  static const std::string dir = [] {
    const fs::path target = fs::path(TESSARUNE_BINARY_DIR) / "tests" / "ui" / "fixture_assets_v1";
    // An existing directory is reused as it is, so a change to the generated assets shows only
    // once this directory is removed or its name changed.
    if (fs::exists(target)) return target.string();
    TempDir scratch;
    const fs::path staging = fs::path(scratch.file("assets"));
    writeGameAssets(staging.string());
    writeButtonSound(staging.string());
    // The copy is made beside the target so that the rename stays on one file system and the
    // directory appears whole or not at all. The process id keeps parallel test runs out of each
    // other's copies.
    const fs::path partial = target.string() + ".partial." + std::to_string(::getpid());
    fs::create_directories(target.parent_path());
    fs::copy(staging, partial, fs::copy_options::recursive);
    std::error_code ec;
    fs::rename(partial, target, ec);  // another process may have won: its copy is as good
    // The error code form keeps a failed clean-up from throwing; the target path is returned
    // either way.
    if (ec) fs::remove_all(partial, ec);
    return target.string();
  }();
  return dir;
}

// Builds the world in order of need: the runtime takes its area from the options, and the log,
// renderer and sheets need the runtime.
UiWorld::UiWorld(const std::string& assetsDir, WorldOptions options) {
  shell::LayoutInputs layout;
  layout.width = options.contentWidth;
  layout.height = options.contentHeight;
  constants_ = shell::makeConstants(shell::Settings{}, layout);

  platform::RuntimeOptions ro;
  // Time moves only when a test advances it, so dates and transitions come out the same on each
  // run.
  ro.clock = platform::Clock::makeVirtual(options.startEpochSeconds);
  ro.area = platform::letterbox(options.contentWidth, options.contentHeight, options.pixelWidth,
                                options.pixelHeight);
  ro.documentsDir = documents_.file("documents");
  ro.assetsDir = assetsDir;
  ro.renderEveryFrame = false;
  ro.device.identifier = "test-device";
  rt_ = platform::makeHeadlessRuntime(std::move(ro));
  dbug_ = shell::Dbug(constants_.TEST, rt_->clock());

  globals_.textRenderer = makeTextRenderer(*rt_, constants_);
  globals_.gsi = makeImageSheets(*rt_, constants_, dbug_);
  // Giving the puzzle today's id by the world's clock lets a test start with the day's puzzle in
  // hand; otherwise none is set.
  if (options.todaysPuzzleHeld) {
    globals_.puzzle.emplace().id = shell::todayId(rt_->clock());
  }
  const std::string soundPath = assetsDir + "/nav_sounds/button.wav";
  // Assets without the sound are allowed. Sounds then stays unset and the tap lookup in
  // buttonParts returns null.
  if (fs::exists(soundPath)) {
    if (auto sound = rt_->audio().load(soundPath)) {
      globals_.Sounds.emplace();
      globals_.Sounds->set(shell::SoundId::button, std::move(sound));
    }
  }
  // Counts plays so that tests can check for a sound. The callback holds this world's address, so
  // the world must stay where it is while the runtime lives.
  rt_->audio().onPlay = [this](const platform::Sound&, double) { ++soundsPlayed_; };
}

UiWorld::~UiWorld() {
  globals_ = shell::Globals{};  // the renderer and the sheets before the engine they draw on
  rt_.reset();
}

ButtonParts UiWorld::buttonParts() {
  // The sound is looked up at each call, so a later change to the world's sounds takes effect for
  // buttons already made. The parts refer to this world and must not outlive it.
  auto tap = [this]() -> std::shared_ptr<platform::Sound> {
    return globals_.Sounds ? globals_.Sounds->get(shell::SoundId::button) : nullptr;
  };
  return ButtonParts{sheets(), rt_->timers(), rt_->stage(), constants_.palette.DARK_RED, rt_->audio(), tap};
}

std::shared_ptr<platform::Group> UiWorld::background(double width, double height) {
  return makeBackground(sheets(), width, height, constants_.BACKGROUND_TILE_SIZE,
                        constants_.palette.BACKGROUND_LETTER_FILL, globals_.rng);
}

std::shared_ptr<platform::Group> UiWorld::popupBackground(double width, double height) {
  // Popup tiles are four fifths the size of those on the full background.
  return makePopupBackground(width, height, constants_.BACKGROUND_TILE_SIZE * 0.8,
                             constants_.palette.YELLOW_BACKGROUND, constants_.palette.LIGHT_ORANGE);
}

bool UiWorld::scroller(double y, ScrollerHolder& holder, int key,
                       const std::optional<std::string>& difficulty) {
  return makeScroller(renderer(), rt_->area().width, getScrollerText(rt_->clock()), y, holder, key,
                      difficulty);
}

FlagEntry UiWorld::flagEntry(const std::string& code, const std::string& name, const std::string& count,
                             double x, double y, TextList* texts, const std::string& style,
                             std::optional<double> space) {
  // Without a given space, the entry gets the visible width, letterbox margins included, less one
  // edge gap on either side.
  if (!space) space = rt_->area().actualWidth() - 2 * constants_.EDGE_GAP;
  return makeFlagEntry(sheets(), renderer(), constants_.HAND_BUTTON_SIZE, code, name, count, x, y, texts,
                       style, *space);
}

FlagEntry UiWorld::flagEntry(const std::string& code, const std::string& name, double count, double x,
                             double y, TextList* texts, const std::string& style,
                             std::optional<double> space) {
  // Formats the count and hands over to the text version, so the default space is worked out in
  // one place.
  return flagEntry(code, name, plainNumber(count), x, y, texts, style, space);
}

SolutionRow UiWorld::solutionButton(const SolutionRecord& solution, double y, DefinitionOpener open) {
  const SolutionRowMetrics metrics{rt_->area().width, constants_.SOLUTION_TILE_SIZE,
                                   constants_.HAND_BUTTON_SIZE};
  // The day check is passed as a callback and runs when the row calls it, so a clock advanced
  // after the row was made counts.
  return makeSolutionButton(sheets(), metrics, solution, y, std::move(open), [this] { return newDayDue(); });
}

bool UiWorld::newDayDue() const { return shell::needToDownload(globals_.puzzle, rt_->clock()); }

// Sends both phases at one point without advancing the runtime between them, so no frame or timer
// of its own runs during the press.
void UiWorld::tap(double x, double y) {
  rt_->touch({platform::TouchPhase::began, x, y, 0});
  rt_->touch({platform::TouchPhase::ended, x, y, 0});
}

}  // namespace tr::ui::testing
