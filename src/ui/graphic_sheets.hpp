// The image-sheet registry (`graphicSheetsInterface`): loads the six packed image sheets once and
// hands out images by frame name alone, whichever sheet holds the frame.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/display.hpp"
#include "ui/image_loader.hpp"
#include "ui/sheet_info.hpp"

namespace tr::ui {

// A lookup that failed; the message says which of the four cases it was.
class ImageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};
// No sheet holds the name: "Image not found: " and the name. The flag row catches this one.
class ImageNotFound : public ImageError {
 public:
  explicit ImageNotFound(const std::string& name) : ImageError("Image not found: " + name) {}
};

struct SheetFile {
  std::string key;        // BUTTONS
  std::string file;       // buttons
  bool deferred = false;  // its image is loaded the first time one of its frames is asked for
  // Not drawn by the first screen: its image is loaded after the first frame (loadNextLater), or
  // the first time one of its frames is asked for, whichever comes first.
  bool later = false;
};

class GraphicSheets {
 public:
  // The six sheets of the game, key and file name. The flags and the pointing hands are deferred:
  // only the screens after a game show them, and at 4x each image is over 12 MB of pixels. The
  // loading screen draws only the background letters: the tiles and buttons come later.
  static const std::vector<SheetFile>& gameSheets();

  // The registry's `new`: reads every description from `imageSheetDir` and loads every sheet image
  // through `loader` (resolution variants on). It checks nothing: a sheet whose image cannot be
  // loaded keeps its frame names, and asking for one of them fails then. Images made without a
  // group go into `stage` (when given). A deferred sheet's description is read now, its image on
  // the first request for one of its frames; a later sheet's likewise, or at loadNextLater.
  static std::shared_ptr<GraphicSheets> create(ImageSheetLoader loader, const std::string& imageSheetDir,
                                               platform::Group* stage = nullptr,
                                               const std::vector<SheetFile>& sheets = gameSheets());

  // A new image of the named frame at width x height content units, centre anchor, inside `group`
  // (else the stage). Throws ImageNotFound or ImageError; nothing is added on failure.
  std::shared_ptr<platform::Image> getImage(const std::string& name, double width, double height,
                                            platform::Group* group = nullptr) const;

  std::optional<std::string> sheetKeyOf(const std::string& name) const;
  const SheetInfo* sheetInfo(const std::string& key) const;
  std::shared_ptr<const platform::ImageSheet> sheetImage(const std::string& key) const;
  // What went wrong while loading (missing or malformed files), for the start-up log.
  const std::vector<std::string>& loadProblems() const { return problems_; }
  // The deferred sheets not loaded yet, as paths without ".png", for decoding them ahead.
  std::vector<std::string> deferredSheetPaths() const;
  // Loads the next later sheet not loaded yet, in the order they were given; false when none was left.
  bool loadNextLater();

  // Called with every image made (the "gsi" debug channel); empty by default.
  std::function<void(const std::string& name, const std::string& key, int frame)> onImage;

 private:
  GraphicSheets() = default;
  void loadDeferred(const std::string& key) const;
  ImageSheetLoader loader_;
  std::map<std::string, std::string> sheetFile_;
  // Mutable: a deferred sheet's image arrives inside a (logically const) getImage.
  mutable std::map<std::string, std::shared_ptr<const platform::ImageSheet>> sheetImage_;
  mutable std::map<std::string, std::string> deferred_;             // sheet key -> path, until loaded
  mutable std::vector<std::pair<std::string, std::string>> later_;  // key and path, until loaded
  std::map<std::string, SheetInfo> sheetInfo_;
  std::map<std::string, std::string> map_;  // frame name -> sheet key
  platform::Group* stage_ = nullptr;
  mutable std::vector<std::string> problems_;
};

}  // namespace tr::ui
