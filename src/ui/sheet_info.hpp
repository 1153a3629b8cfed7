// Sheet descriptions: the frame rectangles of a packed image (an image sheet or a glyph sheet) and
// the map from frame names to frame numbers, read from the JSON data file beside the image.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/image_sheet.hpp"

namespace tr::ui {

class SheetInfo {
 public:
  SheetInfo(platform::SheetDescription sheet, std::map<std::string, std::optional<int>> frameIndex)
      : sheet_(std::move(sheet)), frameIndex_(std::move(frameIndex)) {}

  const platform::SheetDescription& getSheet() const { return sheet_; }
  // The frame number (from 1) held for a name; absent for a name the sheet does not hold, or
  // whose entry is not a positive whole number.
  std::optional<int> getFrameIndex(const std::string& name) const;
  // Every name of the frame index, in byte order.
  std::vector<std::string> frameNames() const;

 private:
  platform::SheetDescription sheet_;
  std::map<std::string, std::optional<int>> frameIndex_;
};

struct SheetInfoResult {
  std::optional<SheetInfo> info;
  std::string error;  // why, when info is empty
};

// Parses a description; a malformed one (bad JSON, missing or ill-typed frames or sizes) is an error.
SheetInfoResult parseSheetInfo(const std::string& jsonText);
// Reads and parses "<pathWithoutExtension>.json".
SheetInfoResult loadSheetInfo(const std::string& pathWithoutExtension);

}  // namespace tr::ui
