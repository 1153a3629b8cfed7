/*
 * Resolves a frame name to the packed sheet that holds it and makes display images from that
 * sheet. create reads the descriptions up front, so names resolve at once, while a sheet's pixels
 * arrive during create, through loadNextLater or on the first request for one of its frames. The
 * last two go through loadDeferred, which takes the sheet off its waiting list and adds either a
 * loaded image or an entry in the problem list.
 */
#include "ui/graphic_sheets.hpp"

#include <algorithm>

namespace tr::ui {

const std::vector<SheetFile>& GraphicSheets::gameSheets() {
  static const std::vector<SheetFile> sheets = {
      {"BACKGROUND_LETTER_TILES", "background_letter_tiles"},
      {"PLAYING_TILES", "playing_tiles", false, true},
      {"BUTTONS", "buttons", false, true},
      {"BUTTONS2", "buttons2", true},
      {"BUTTONS3", "buttons3", false, true},
      {"FLAGS", "flags", true},
  };
  return sheets;
}

std::shared_ptr<GraphicSheets> GraphicSheets::create(ImageSheetLoader loader,
                                                     const std::string& imageSheetDir, platform::Group* stage,
                                                     const std::vector<SheetFile>& sheets) {
  std::shared_ptr<GraphicSheets> gsi(new GraphicSheets());
  gsi->stage_ = stage;
  gsi->loader_ = loader;
  for (const SheetFile& sheet : sheets) gsi->sheetFile_[sheet.key] = sheet.file;

  for (const SheetFile& sheet : sheets) {
    const std::string base = joinPath(imageSheetDir, sheet.file);
    SheetInfoResult loaded = loadSheetInfo(base);
    // A sheet without a usable description adds no names, so asking for one of its frames ends in
    // ImageNotFound, not in the plain ImageError of a missing image.
    if (!loaded.info) {
      gsi->problems_.push_back(loaded.error);
      continue;
    }
    // emplace keeps an existing entry, so a name held by two sheets belongs to the one listed
    // first.
    for (const std::string& name : loaded.info->frameNames()) gsi->map_.emplace(name, sheet.key);
    if (sheet.deferred || sheet.later) {
      if (sheet.deferred)
        gsi->deferred_[sheet.key] = base;
      else
        gsi->later_.emplace_back(sheet.key, base);
      // Stored although the image waits: loadDeferred passes these frame rectangles to the loader.
      gsi->sheetInfo_.emplace(sheet.key, std::move(*loaded.info));
      continue;
    }
    std::string error;
    std::shared_ptr<platform::ImageSheet> image;
    if (loader) image = loader(base, loaded.info->getSheet(), true, &error);
    if (image) {
      gsi->sheetImage_[sheet.key] = std::move(image);
    } else {
      gsi->problems_.push_back(base + ".png: " + (error.empty() ? "not loaded" : error));
    }
    gsi->sheetInfo_.emplace(sheet.key, std::move(*loaded.info));
  }
  return gsi;
}

std::shared_ptr<platform::Image> GraphicSheets::getImage(const std::string& name, double width, double height,
                                                         platform::Group* group) const {
  auto keyIt = map_.find(name);
  if (keyIt == map_.end()) throw ImageNotFound(name);
  const std::string& key = keyIt->second;
  // Has to run before the lookup below, since for a waiting sheet this call is what fills
  // sheetImage_.
  loadDeferred(key);

  auto imageIt = sheetImage_.find(key);
  auto infoIt = sheetInfo_.find(key);
  if (imageIt == sheetImage_.end() || !imageIt->second || infoIt == sheetInfo_.end()) {
    throw ImageError("Problem getting graphics data for (" + key + ")");
  }

  const std::optional<int> frame = infoIt->second.getFrameIndex(name);
  if (!frame) throw ImageError("Problem getting graphics data for (" + key + "," + name + ")");

  // Frame numbers and frame rectangles come from separate parts of the description, so a number
  // can point past the last frame.
  if (imageIt->second->frame(*frame) == nullptr) {
    throw ImageError("Image (" + name + ") not found on sheetKey (" + key + ") index (" +
                     std::to_string(*frame) + ")");
  }
  auto image = std::make_shared<platform::Image>(imageIt->second, *frame, width, height);
  image->name = name;  // the driver's dump shows which frame an image draws
  if (group) {
    group->insert(image);
  } else if (stage_) {
    stage_->insert(image);
  }
  if (onImage) onImage(name, key, *frame);
  return image;
}

void GraphicSheets::loadDeferred(const std::string& key) const {
  std::string base;
  // One try: a sheet that will not load fails its lookups from then on.
  if (auto it = deferred_.find(key); it != deferred_.end()) {
    // Copied before the erase, which destroys the string the iterator refers to.
    base = it->second;
    deferred_.erase(it);
  } else if (auto later =
                 std::find_if(later_.begin(), later_.end(), [&](const auto& k) { return k.first == key; });
             later != later_.end()) {
    base = later->second;
    later_.erase(later);
  } else {
    return;
  }
  auto infoIt = sheetInfo_.find(key);
  if (infoIt == sheetInfo_.end()) return;
  std::string error;
  std::shared_ptr<platform::ImageSheet> image;
  if (loader_) image = loader_(base, infoIt->second.getSheet(), true, &error);
  if (image) {
    sheetImage_[key] = std::move(image);
  } else {
    // This may run after create has returned, so the list can still grow; the start-up listener
    // compares its size before and after loadNextLater to log new entries.
    problems_.push_back(base + ".png: " + (error.empty() ? "not loaded" : error));
  }
}

std::vector<std::string> GraphicSheets::deferredSheetPaths() const {
  std::vector<std::string> paths;
  for (const auto& [key, path] : deferred_) paths.push_back(path);
  return paths;
}

// True means an entry was taken off the list, even if its image then failed to load. Each such
// call shortens the list, so repeated calls reach false.
bool GraphicSheets::loadNextLater() {
  if (later_.empty()) return false;
  const std::string key = later_.front().first;  // a copy: loading takes the entry out
  loadDeferred(key);
  return true;
}

std::optional<std::string> GraphicSheets::sheetKeyOf(const std::string& name) const {
  auto it = map_.find(name);
  if (it == map_.end()) return std::nullopt;
  return it->second;
}

// The pointer refers into the map, which keeps its entries for the registry's life; it must not
// outlive the registry.
const SheetInfo* GraphicSheets::sheetInfo(const std::string& key) const {
  auto it = sheetInfo_.find(key);
  return it == sheetInfo_.end() ? nullptr : &it->second;
}

// Asking for a waiting sheet loads it here too; a sheet that failed to load gives null.
std::shared_ptr<const platform::ImageSheet> GraphicSheets::sheetImage(const std::string& key) const {
  loadDeferred(key);
  auto it = sheetImage_.find(key);
  return it == sheetImage_.end() ? nullptr : it->second;
}

}  // namespace tr::ui
