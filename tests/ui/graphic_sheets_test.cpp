/*
 * Exercises the registry that turns an image name into a sized image on a group, from the sheet
 * descriptions to the texture picked for the device. Most tests ask the registry of a UiWorld
 * built over the fixture assets. The tests for broken and later sheets write small sheets into a
 * temporary directory, damage some, and only then create a registry of their own, borrowing the
 * world's runtime for the loader and the stage. The last test feeds description text straight to
 * the parser, which reports errors in its result instead of throwing.
 */
#include "ui/graphic_sheets.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/runtime.hpp"
#include "ui/image_loader.hpp"
#include "ui/text_renderer.hpp"
#include "ui_fixture.hpp"

namespace tr::ui {
namespace {

using testing::TempDir;
using testing::UiWorld;
using testing::WorldOptions;

using GraphicSheetsTest = testing::UiTest;

// Turns the outcome of a call into text, so that a test can compare the exact message. Only
// ImageError is caught; another exception leaves the helper and fails the test.
std::string messageOf(const std::function<void()>& fn) {
  try {
    fn();
  } catch (const ImageError& e) {
    return e.what();
  }
  // A call that wrongly succeeds shows up as a readable mismatch.
  return "(no error)";
}

TEST_F(GraphicSheetsTest, ImageInAGroupFromTheRightSheet) {
  UiWorld world(assets());
  GraphicSheets& gsi = world.sheets();
  EXPECT_TRUE(gsi.loadProblems().empty());
  platform::Group group;
  auto image = gsi.getImage("bQ", 20, 20, &group);
  ASSERT_TRUE(image);
  EXPECT_EQ(image->parent(), &group);
  EXPECT_EQ(image->width, 20);
  EXPECT_EQ(image->height, 20);
  EXPECT_EQ(image->anchorX, 0.5);  // the default centre anchor
  EXPECT_EQ(image->sheet, gsi.sheetImage("BACKGROUND_LETTER_TILES"));
  EXPECT_EQ(image->frame, 17);  // Q is the 17th letter, frames numbered from 1 in name order
  EXPECT_EQ(gsi.sheetKeyOf("soundon"), "BUTTONS");
  EXPECT_EQ(gsi.sheetKeyOf("ok2"), "BUTTONS3");
}

TEST_F(GraphicSheetsTest, WithoutAGroupTheImageGoesToTheStage) {
  UiWorld world(assets());
  auto image = world.sheets().getImage("play1", 60, 30);
  EXPECT_EQ(image->parent(), &world.rt().stage());
  EXPECT_EQ(image->width, 60);  // stretched from 220 x 108
  EXPECT_EQ(image->height, 30);
}

TEST_F(GraphicSheetsTest, UnknownNamesFailAndAddNothing) {
  UiWorld world(assets());
  GraphicSheets& gsi = world.sheets();
  platform::Group group;
  EXPECT_EQ(messageOf([&] { gsi.getImage("zz", 18, 18, &group); }), "Image not found: zz");
  EXPECT_EQ(messageOf([&] { gsi.getImage("pa", 40, 40, &group); }), "Image not found: pa");  // case matters
  EXPECT_EQ(messageOf([&] { gsi.getImage("US", 18, 18, &group); }), "Image not found: US");
  // The same call passed through messageOf above, so ImageNotFound is also caught as an
  // ImageError.
  EXPECT_THROW(gsi.getImage("zz", 18, 18, &group), ImageNotFound);
  // The four failed calls all named this group, so a half-made image left behind by one of them
  // would be counted here.
  EXPECT_EQ(group.numChildren(), 0u);
}

// A sheet whose image is missing, one whose index names a frame number that is not usable, and one
// whose index points past its frames: the three messages of a broken installation.
TEST_F(GraphicSheetsTest, BrokenInstallationMessages) {
  TempDir broken;
  const std::string dir = broken.file("");
  testing::writeSheet(dir, "noimage", {{"lonely", 10, 10, {}}}, false);
  // Only the image goes. The description stays, so "lonely" is still a known name and the request
  // gets as far as the missing image instead of ending in "Image not found".
  std::filesystem::remove(dir + "/noimage.png");
  testing::writeSheet(dir, "badindex", {{"zero", 10, 10, {}}, {"past", 10, 10, {}}}, false);
  {
    // Replaces the valid description just written. The stream is a temporary, closed at the end of
    // this statement, so the text is on disk before the registry reads it.
    std::ofstream(dir + "/badindex.json") << R"({"sheet":{"frames":[{"x":0,"y":0,"width":10,"height":10},
      {"x":10,"y":0,"width":10,"height":10}],"sheetContentWidth":20,"sheetContentHeight":10},
      "frameIndex":{"zero":0,"past":99}})";
  }
  UiWorld world(assets());
  // Creation does not throw for broken sheets; it collects their problems, and a request for one
  // of their images throws later.
  auto gsi = GraphicSheets::create(runtimeLoader(world.rt()), dir, &world.rt().stage(),
                                   {{"NOIMAGE", "noimage"}, {"BADINDEX", "badindex"}, {"ABSENT", "absent"}});
  // BADINDEX is not among them: its description parses and its image loads, so its bad frame
  // numbers come to light only when those names are requested.
  EXPECT_EQ(gsi->loadProblems().size(), 2u);  // the missing image and the missing description
  EXPECT_EQ(messageOf([&] { gsi->getImage("lonely", 10, 10); }),
            "Problem getting graphics data for (NOIMAGE)");
  // Frame numbers start at 1, so 0 is refused as unusable, while 99 is a possible number that this
  // sheet of two frames lacks. Hence the two different messages.
  EXPECT_EQ(messageOf([&] { gsi->getImage("zero", 10, 10); }),
            "Problem getting graphics data for (BADINDEX,zero)");
  EXPECT_EQ(messageOf([&] { gsi->getImage("past", 10, 10); }),
            "Image (past) not found on sheetKey (BADINDEX) index (99)");
}

// A later sheet's image waits for loadNextLater (one a call, in the order given) or for the first
// request for one of its frames; either way it is read once, and a broken one is reported then.
TEST_F(GraphicSheetsTest, LaterSheetsLoadOneACallOrWhenAskedFor) {
  TempDir files;
  const std::string dir = files.file("");
  testing::writeSheet(dir, "first", {{"f", 10, 10, {}}}, false);
  testing::writeSheet(dir, "one", {{"o", 10, 10, {}}}, false);
  testing::writeSheet(dir, "two", {{"t", 10, 10, {}}}, false);
  testing::writeSheet(dir, "broken", {{"b", 10, 10, {}}}, false);
  std::filesystem::remove(dir + "/broken.png");
  UiWorld world(assets());
  std::vector<std::string> read;
  // Notes the file name before passing the call to the real loader, so an attempt that fails is
  // recorded too.
  ImageSheetLoader recording = [&, inner = runtimeLoader(world.rt())](const std::string& path,
                                                                      platform::SheetDescription d,
                                                                      bool variants, std::string* error) {
    read.push_back(std::filesystem::path(path).filename().string());
    return inner(path, std::move(d), variants, error);
  };
  // The fourth value of an entry marks a later sheet. FIRST leaves it out and is the only one read
  // during creation.
  auto gsi = GraphicSheets::create(recording, dir, &world.rt().stage(),
                                   {{"FIRST", "first"},
                                    {"ONE", "one", false, true},
                                    {"TWO", "two", false, true},
                                    {"BROKEN", "broken", false, true}});
  EXPECT_EQ(read, (std::vector<std::string>{"first"}));
  EXPECT_EQ(gsi->sheetKeyOf("t"), "TWO");  // its frames are known at once
  platform::Group group;
  EXPECT_TRUE(gsi->getImage("t", 10, 10, &group));  // asked for before its turn
  EXPECT_EQ(read, (std::vector<std::string>{"first", "two"}));
  // The request for "t" did not change the order: ONE is still the first sheet waiting.
  EXPECT_TRUE(gsi->loadNextLater());
  EXPECT_EQ(read, (std::vector<std::string>{"first", "two", "one"}));
  EXPECT_TRUE(gsi->sheetImage("ONE"));
  EXPECT_TRUE(gsi->loadProblems().empty());
  // TWO is already read, so this call passes over it and tries BROKEN. The result is true although
  // the image fails to load: it tells that a sheet was waiting, not that it loaded. The next call
  // finds none left and returns false.
  EXPECT_TRUE(gsi->loadNextLater());
  EXPECT_EQ(gsi->loadProblems().size(), 1u);
  EXPECT_FALSE(gsi->loadNextLater());
  EXPECT_EQ(messageOf([&] { gsi->getImage("b", 10, 10, &group); }),
            "Problem getting graphics data for (BROKEN)");
  EXPECT_EQ(read, (std::vector<std::string>{"first", "two", "one", "broken"}));  // tried once only
  // A sheet that failed no longer counts as deferred, just like one that loaded.
  EXPECT_TRUE(gsi->deferredSheetPaths().empty());
}

TEST_F(GraphicSheetsTest, TheVariantFollowsTheDeviceScale) {
  struct Case {
    int pixelWidth, pixelHeight;
    int factor;
  };
  // The factor does not simply follow the size: 480 x 720 is one and a half times the first row
  // and still gets 1, and 1600 x 2400 is five times it but stays at 4.
  const Case cases[] = {{320, 480, 1},  {480, 720, 1},   {640, 960, 2},
                        {960, 1440, 3}, {1280, 1920, 4}, {1600, 2400, 4}};
  for (const Case& c : cases) {
    WorldOptions o;
    o.pixelWidth = c.pixelWidth;
    o.pixelHeight = c.pixelHeight;
    UiWorld world(assets(), o);
    auto sheet = world.sheets().sheetImage("BUTTONS");
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->factor(), c.factor) << c.pixelWidth;
    ASSERT_TRUE(sheet->texture());
    // The description keeps its base units whatever the variant, so a content width of 100 at
    // factor 3 needs a texture 300 pixels wide.
    EXPECT_EQ(sheet->texture()->pixelWidth(), sheet->description().sheetContentWidth * c.factor)
        << c.pixelWidth;
    // Glyph images are used at their own size whatever the device.
    auto text = world.renderer().newBitmapText("SmallYellowBody", 0, 0, "A", HOrigin::LEFT, VOrigin::TOP,
                                               LineAlign::LEFT, 0, 0, 0);
    ASSERT_EQ(text->glyphCount(), 1u);
    EXPECT_EQ(text->glyphImages()[0]->sheet->factor(), 1);
  }
}

TEST(SheetInfo, ParsesAndRejects) {
  auto ok = parseSheetInfo(R"({"sheet":{"frames":[{"x":1,"y":2,"width":3,"height":4,"sourceX":0,"sourceY":0,
    "sourceWidth":3,"sourceHeight":5}],"sheetContentWidth":8,"sheetContentHeight":9},"frameIndex":{"a":1}})");
  ASSERT_TRUE(ok.info) << ok.error;
  EXPECT_EQ(ok.info->getFrameIndex("a"), 1);
  // An unknown name is an empty result here, not an error.
  EXPECT_EQ(ok.info->getFrameIndex("b"), std::nullopt);
  // The source height, 5, differs from the frame height, 4, so a mix-up of the two fields would
  // show.
  EXPECT_EQ(ok.info->getSheet().frames[0].sourceHeight, 5);
  EXPECT_EQ(ok.info->getSheet().sheetContentHeight, 9);

  // In order: cut-off JSON, no sheet, no content height, a width given as text, a width of zero,
  // and no frame index.
  const char* bad[] = {
      "{",
      R"({"frameIndex":{}})",
      R"({"sheet":{"frames":[],"sheetContentWidth":1},"frameIndex":{}})",
      R"({"sheet":{"frames":[{"x":0,"y":0,"width":"3","height":4}],"sheetContentWidth":1,"sheetContentHeight":1},"frameIndex":{}})",
      R"({"sheet":{"frames":[{"x":0,"y":0,"width":0,"height":4}],"sheetContentWidth":1,"sheetContentHeight":1},"frameIndex":{}})",
      R"({"sheet":{"frames":[],"sheetContentWidth":1,"sheetContentHeight":1}})",
  };
  for (const char* text : bad) {
    auto r = parseSheetInfo(text);
    EXPECT_FALSE(r.info) << text;
    EXPECT_FALSE(r.error.empty()) << text;
  }
  // A file that cannot be read also ends in an empty info.
  EXPECT_FALSE(loadSheetInfo("/nonexistent/sheet").info);
}

}  // namespace
}  // namespace tr::ui
