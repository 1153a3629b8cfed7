#include "platform/image_sheet.hpp"

namespace tr::platform {

const SheetFrame* ImageSheet::frame(int number) const {
  if (number < 1 || number > frameCount()) return nullptr;
  return &description_.frames[static_cast<std::size_t>(number - 1)];
}

ImageVariant chooseImageVariant(double deviceScale) {
  // A little slack, so a scale computed as 959.9999 / 480 still picks @2_0x.
  constexpr double kSlack = 1e-9;
  for (int factor : {4, 3, 2}) {
    if (deviceScale + kSlack >= factor) return {"@" + std::to_string(factor) + "_0x", factor};
  }
  return {"", 1};
}

std::string variantPath(const std::string& pathWithoutExtension, const ImageVariant& variant) {
  return pathWithoutExtension + variant.suffix + ".png";
}

}  // namespace tr::platform
