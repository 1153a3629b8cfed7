/*
 * Adapts the engine's sheet loading to ImageSheetLoader; the runtime is held by reference and must
 * outlive the returned loader.
 */
#include "platform/runtime.hpp"
#include "ui/image_loader.hpp"

namespace tr::ui {

ImageSheetLoader runtimeLoader(platform::Runtime& runtime) {
  return [&runtime](const std::string& path, platform::SheetDescription description, bool variants,
                    std::string* error) {
    return runtime.loadImageSheet(path, std::move(description), variants, error);
  };
}

}  // namespace tr::ui
