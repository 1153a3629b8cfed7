#include "platform/image_sheet.hpp"

namespace tr::platform {

const SheetFrame* ImageSheet::frame(int number) const {
  if (number < 1 || number > frameCount()) return nullptr;
  return &description_.frames[static_cast<std::size_t>(number - 1)];
}

ImageVariant chooseImageVariant(double deviceScale) {
  // A little slack, so a scale computed as 959.9999 / 480 still picks @2_0x.
  constexpr double kSlack = 1e-9;
  for (const ImageVariant& v : kImageVariants)
    if (deviceScale + kSlack >= v.factor) return v;
  return kImageVariants.back();
}

std::string variantPath(const std::string& pathWithoutExtension, const ImageVariant& variant) {
  return pathWithoutExtension + std::string(variant.suffix) + ".png";
}

}  // namespace tr::platform
