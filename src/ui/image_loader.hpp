// How the registry and the text renderer get pixels: a function that loads an image sheet, so the
// pure parts can be built and tested without a window. runtimeLoader() is the engine's.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/image_sheet.hpp"

namespace tr::platform {
class Runtime;
}

namespace tr::ui {

// Loads "<pathWithoutExtension>.png" (with `variants`, the resolution variant for the device's
// scale); nullptr and `error` set when the image cannot be read.
using ImageSheetLoader = std::function<std::shared_ptr<platform::ImageSheet>(
    const std::string& pathWithoutExtension, platform::SheetDescription description, bool variants,
    std::string* error)>;

ImageSheetLoader runtimeLoader(platform::Runtime& runtime);

// "dir/relative", or `relative` itself when it is already absolute or dir is empty.
std::string joinPath(const std::string& dir, const std::string& relative);

}  // namespace tr::ui
