#include "shell/config.hpp"

#include <gtest/gtest.h>

namespace tr::shell::config {
namespace {

struct AreaCase {
  int pixelWidth, pixelHeight;
  int width, height;
};

TEST(ContentArea, FollowsTheScreensAspectInside320By480) {
  const AreaCase cases[] = {
      {1080, 1920, 270, 480},                         // tall phone: width narrows
      {1242, 2688, 222, 480},                         // 221.79 rounds up
      {1536, 2048, 320, 427},                         // tablet: height shrinks, 426.67 rounds up
      {640, 960, 320, 480},                           // exactly 2 : 3
      {320, 480, 320, 480},   {750, 1334, 270, 480},  // 269.87 rounds up
      {0, 0, 320, 480},                               // no screen reported: the default
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.pixelWidth) + "x" + std::to_string(c.pixelHeight));
    const ContentSize size = contentArea(c.pixelWidth, c.pixelHeight);
    EXPECT_EQ(size.width, c.width);
    EXPECT_EQ(size.height, c.height);
  }
}

}  // namespace
}  // namespace tr::shell::config
