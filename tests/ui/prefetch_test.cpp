// Start-up decodes the artwork ahead of the text styles and the image-sheet registry. It only pays
// when it names the very files those steps then load, at every device scale.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "platform/backend.hpp"
#include "platform/runtime.hpp"
#include "shell/constants.hpp"
#include "ui/artwork.hpp"
#include "ui/graphic_sheets.hpp"
#include "ui_fixture.hpp"

namespace tr::ui {
namespace {

// The headless backend, with a record of the files prefetched and loaded.
class RecordingBackend : public platform::Backend {
 public:
  RecordingBackend(std::unique_ptr<platform::Backend> inner, std::vector<std::string>& prefetched,
                   std::vector<std::string>& loaded)
      : inner_(std::move(inner)), prefetched_(prefetched), loaded_(loaded) {}
  bool headless() const override { return inner_->headless(); }
  std::shared_ptr<platform::Texture> loadTexture(const std::string& path, std::string* error) override {
    loaded_.push_back(path);
    return inner_->loadTexture(path, error);
  }
  void prefetchImages(const std::vector<std::string>& paths) override {
    prefetched_.insert(prefetched_.end(), paths.begin(), paths.end());
    inner_->prefetchImages(paths);
  }
  void render(const platform::Group& stage, const platform::ContentArea& area) override {
    inner_->render(stage, area);
  }
  bool screenshot(const platform::Group& stage, const platform::ContentArea& area, const std::string& path,
                  std::string* error) override {
    return inner_->screenshot(stage, area, path, error);
  }
  std::vector<platform::BackendEvent> pollEvents(const platform::ContentArea& area) override {
    return inner_->pollEvents(area);
  }
  void waitMs(double ms) override { inner_->waitMs(ms); }
  platform::Audio& audio() override { return inner_->audio(); }

 private:
  std::unique_ptr<platform::Backend> inner_;
  std::vector<std::string>& prefetched_;
  std::vector<std::string>& loaded_;
};

TEST(ArtworkPrefetch, NamesExactlyTheFilesStartUpLoads) {
  struct Case {
    int pixelWidth, pixelHeight;
    std::string expectSuffix;  // of the image sheets
  };
  const Case cases[] = {
      {320, 480, ".png"}, {640, 960, "@2_0x.png"}, {1080, 1620, "@3_0x.png"}, {1280, 1920, "@4_0x.png"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.pixelWidth) + "x" + std::to_string(c.pixelHeight));
    shell::LayoutInputs layout;
    layout.width = 320;
    layout.height = 480;
    const shell::Constants constants = shell::makeConstants(shell::Settings{}, layout);

    platform::BackendOptions bo;
    bo.pixelWidth = c.pixelWidth;
    bo.pixelHeight = c.pixelHeight;
    std::string error;
    auto sdl = platform::makeHeadlessBackend(bo, &error);
    ASSERT_TRUE(sdl) << error;
    std::vector<std::string> prefetched, loaded;
    platform::RuntimeOptions ro;
    ro.clock = platform::Clock::makeVirtual(1711022400);
    ro.area = platform::letterbox(320, 480, c.pixelWidth, c.pixelHeight);
    ro.assetsDir = testing::sharedFixtureAssets();
    const testing::TempDir documents;
    ro.documentsDir = documents.file("documents");
    ro.renderEveryFrame = false;
    auto rt = std::make_unique<platform::Runtime>(
        std::move(ro), std::make_unique<RecordingBackend>(std::move(sdl), prefetched, loaded),
        platform::makeHttp());
    const shell::Dbug dbug(constants.TEST, rt->clock());

    shell::Globals globals;
    prefetchArtwork(*rt, constants);
    globals.textRenderer = makeTextRenderer(*rt, constants);
    globals.gsi = makeImageSheets(*rt, constants, dbug);

    // Three glyph sheets and four image sheets, once each: the flags and the hands wait for the game.
    EXPECT_EQ(prefetched.size(), 3u + 4u);
    auto sheetsLoaded = [&] {
      return std::count_if(loaded.begin(), loaded.end(), [&](const std::string& p) {
        return p.find("/image_sheets/") != std::string::npos && p.ends_with(c.expectSuffix);
      });
    };
    auto isFlags = [](const std::string& p) { return p.find("/image_sheets/flags") != std::string::npos; };
    // Before the first frame only what the loading screen draws: the glyphs and the background.
    EXPECT_EQ(loaded.size(), 3u + 1u);
    EXPECT_EQ(sheetsLoaded(), 1);
    EXPECT_NE(loaded.back().find("/image_sheets/background_letter_tiles"), std::string::npos);
    rt->pass();  // the first frame
    EXPECT_EQ(sheetsLoaded(), 1);
    // Then one a frame, each the file decoded ahead.
    for (int expected = 2; expected <= 4; ++expected) {
      rt->advance(34);
      EXPECT_EQ(sheetsLoaded(), expected);
    }
    rt->advance(34);
    EXPECT_EQ(sheetsLoaded(), 4);
    EXPECT_EQ(std::set<std::string>(prefetched.begin(), prefetched.end()),
              std::set<std::string>(loaded.begin(), loaded.end()));
    EXPECT_EQ(std::count_if(loaded.begin(), loaded.end(), isFlags), 0);
    EXPECT_TRUE(globals.gsi->loadProblems().empty());

    // Two seconds into the game scene their decode starts in the background, and the first flag
    // asked for takes the decoded pixels.
    rt->scenes().registerScene("sceneOther", std::make_shared<platform::Scene>());
    rt->scenes().registerScene("sceneGame", std::make_shared<platform::Scene>());
    rt->scenes().gotoScene("sceneOther");
    rt->advance(100);
    EXPECT_EQ(std::count_if(prefetched.begin(), prefetched.end(), isFlags), 0);
    rt->scenes().gotoScene("sceneGame");
    rt->advance(1900);
    EXPECT_EQ(std::count_if(prefetched.begin(), prefetched.end(), isFlags), 0);
    rt->advance(200);
    ASSERT_EQ(std::count_if(prefetched.begin(), prefetched.end(), isFlags), 1);
    EXPECT_EQ(prefetched.size(), 3u + 6u);
    EXPECT_TRUE(std::any_of(prefetched.begin(), prefetched.end(),
                            [&](const std::string& p) { return p.ends_with("flags" + c.expectSuffix); }));
    platform::Group row;
    auto flag = globals.gsi->getImage("us", 10, 10, &row);
    EXPECT_EQ(flag->sheet, globals.gsi->sheetImage("FLAGS"));
    EXPECT_EQ(std::count_if(loaded.begin(), loaded.end(), isFlags), 1);
    EXPECT_EQ(sheetsLoaded(), 5);
    globals.gsi->getImage("hand", 10, 10, &row);
    EXPECT_EQ(sheetsLoaded(), 6);
    EXPECT_EQ(std::set<std::string>(prefetched.begin(), prefetched.end()),
              std::set<std::string>(loaded.begin(), loaded.end()));

    globals.gsi.reset();
    globals.textRenderer.reset();
    rt.reset();
  }
}

}  // namespace
}  // namespace tr::ui
