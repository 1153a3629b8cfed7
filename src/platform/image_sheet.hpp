// Packed image sheets: a description of frame rectangles plus the loaded pixels of one image file.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tr::platform {

class Texture;  // backend-owned pixels (see backend.hpp)

struct SheetFrame {
  int x = 0, y = 0, width = 0, height = 0;  // units of the description (base units or pixels)
  std::optional<int> sourceX{}, sourceY{}, sourceWidth{}, sourceHeight{};  // set for trimmed frames
};

struct SheetDescription {
  std::vector<SheetFrame> frames;  // numbered from 1
  int sheetContentWidth = 0;
  int sheetContentHeight = 0;
};

// An image file and its description. `factor` is how many image pixels one description unit is:
// the variant's number for the resolution variants, 1 for a base image or a glyph sheet.
class ImageSheet {
 public:
  ImageSheet(std::shared_ptr<Texture> texture, SheetDescription description, int factor)
      : texture_(std::move(texture)), description_(std::move(description)), factor_(factor) {}

  const SheetDescription& description() const { return description_; }
  const std::shared_ptr<Texture>& texture() const { return texture_; }
  int factor() const { return factor_; }
  int frameCount() const { return static_cast<int>(description_.frames.size()); }
  const SheetFrame* frame(int number) const;  // nullptr when out of range

 private:
  std::shared_ptr<Texture> texture_;
  SheetDescription description_;
  int factor_;
};

// The resolution variant for a device scale (pixels per content unit): the largest of 2, 3, 4 that
// does not exceed it, else the base image.
struct ImageVariant {
  std::string_view suffix;  // "", "@2_0x", "@3_0x" or "@4_0x"
  int factor;               // 1, 2, 3 or 4
};
// The variants on disk for dense screens, densest first; the base images last.
inline constexpr std::array<ImageVariant, 4> kImageVariants{
    {{"@4_0x", 4}, {"@3_0x", 3}, {"@2_0x", 2}, {"", 1}}};
ImageVariant chooseImageVariant(double deviceScale);

// "dir/name.png" with the variant's suffix before ".png".
std::string variantPath(const std::string& pathWithoutExtension, const ImageVariant& variant);

}  // namespace tr::platform
