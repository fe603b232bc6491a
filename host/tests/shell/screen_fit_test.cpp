/*
 * Checks the inner window size chosen for small monitors, and that larger ones leave the window as
 * it is.
 */
#include "shell/screen_fit.hpp"

#include <gtest/gtest.h>

namespace veldrane::shell {
namespace {

struct FitCase {
  const char* name;
  MonitorGeometry monitor;
  std::optional<LogicalSize> fitted;
};

class SmallScreenFit : public testing::TestWithParam<FitCase> {};

TEST_P(SmallScreenFit, GivesTheInnerSizeOrKeepsTheWindow) {
  auto fitted = small_screen_fit(GetParam().monitor);
  // Stops on a mismatch, because reading the expected size below would be undefined if it were
  // empty.
  ASSERT_EQ(fitted.has_value(), GetParam().fitted.has_value());
  if (fitted) {
    EXPECT_DOUBLE_EQ(fitted->width, GetParam().fitted->width);
    EXPECT_DOUBLE_EQ(fitted->height, GetParam().fitted->height);
  }
}

// Each side becomes the smaller of 0.9 times the logical monitor side and 1024 or 720. For 1000 x
// 1200 that gives 900 and, as 1080 exceeds 720, 720. At scale 1.5, 1920 x 1080 is 1280 x 720
// logical, which gives 1024 x 648.
INSTANTIATE_TEST_SUITE_P(
    Monitors, SmallScreenFit,
    testing::Values(
        // 0.9 x 1280 = 1152 > 1024 and 0.9 x 800 = 720, not below 720: unchanged.
        FitCase{"Exactly1280x800", {1280, 800, 1}, std::nullopt},
        FitCase{"Laptop1366x768", {1366, 768, 1}, LogicalSize{1024, 691.2}},
        // 200 %: 2560 x 1440 physical is 1280 x 720 logical.
        FitCase{"Scaled2560x1440", {2560, 1440, 2}, LogicalSize{1024, 648}},
        FitCase{"Large1920x1080", {1920, 1080, 1}, std::nullopt},
        FitCase{"NarrowOnly1000x1200", {1000, 1200, 1}, LogicalSize{900, 720}},
        FitCase{"Tiny800x600", {800, 600, 1}, LogicalSize{720, 540}},
        FitCase{"FractionalScale", {1920, 1080, 1.5}, LogicalSize{1024, 648}},
        FitCase{"NoScaleIsNoMonitor", {1366, 768, 0}, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace veldrane::shell
