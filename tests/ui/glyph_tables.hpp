// The glyph frame sizes of the three fonts, in frame order, as the game's fonts have them.
// Tests build styles from these without the artwork.
#pragma once

#include <utility>
#include <vector>

#include "platform/image_sheet.hpp"

namespace tr::ui::testing {

// large_red: A..Z.
inline const std::vector<std::pair<int, int>> kLargeRedSizes = {
    {136, 232}, {136, 245}, {110, 247}, {138, 239}, {118, 263}, {119, 256}, {133, 247},
    {141, 241}, {56, 230},  {116, 248}, {141, 245}, {112, 242}, {177, 242}, {130, 242},
    {139, 233}, {132, 242}, {146, 263}, {139, 242}, {113, 260}, {141, 256}, {136, 231},
    {141, 238}, {199, 238}, {143, 238}, {142, 241}, {114, 289}};

// small_yellow and small_black: 0..9, A..Z, then & ' ( ) : , - = ! } % . + ? " [ ; / { * ].
inline const std::vector<std::pair<int, int>> kSmallSizes = {
    {83, 136},  {68, 138},  {77, 138}, {61, 137}, {65, 138},  {69, 139},  {72, 139}, {69, 140}, {76, 139},
    {69, 140},  {82, 140},  {82, 147}, {66, 149}, {83, 144},  {71, 158},  {72, 154}, {80, 149}, {85, 145},
    {34, 139},  {70, 149},  {85, 147}, {67, 145}, {106, 146}, {78, 146},  {84, 140}, {79, 146}, {88, 159},
    {84, 146},  {68, 153},  {85, 154}, {82, 139}, {85, 143},  {120, 143}, {86, 143}, {85, 145}, {69, 174},
    {106, 156}, {36, 55},   {61, 200}, {61, 198}, {33, 95},   {32, 47},   {57, 28},  {80, 54},  {33, 139},
    {72, 85},   {122, 137}, {33, 32},  {78, 79},  {53, 149},  {55, 57},   {66, 85},  {33, 105}, {84, 212},
    {60, 75},   {51, 60},   {65, 85}};

// Frames packed left to right in one row (positions do not matter to layout).
inline std::vector<platform::SheetFrame> framesOf(const std::vector<std::pair<int, int>>& sizes) {
  std::vector<platform::SheetFrame> frames;
  int x = 0;
  for (const auto& [w, h] : sizes) {
    platform::SheetFrame f;
    f.x = x;
    f.y = 0;
    f.width = w;
    f.height = h;
    frames.push_back(f);
    x += w;
  }
  return frames;
}

}  // namespace tr::ui::testing
