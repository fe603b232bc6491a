#include "shell/gtk/memory_pressure.hpp"

#include <gtest/gtest.h>

namespace veldrane::shell::gtk {
namespace {

// A setter that refuses its value only logs a critical and keeps the default:
// make that fatal, so a refused value fails here instead of passing unnoticed.
class MemoryPressure : public testing::Test {
 protected:
  void SetUp() override { previous_ = g_log_set_always_fatal(static_cast<GLogLevelFlags>(G_LOG_FATAL_MASK | G_LOG_LEVEL_CRITICAL)); }
  void TearDown() override { g_log_set_always_fatal(previous_); }

 private:
  GLogLevelFlags previous_{};
};

TEST_F(MemoryPressure, SoftwarePathReleasesEarlyAndKeepsCompiledCodeUntilTheStrictThreshold) {
  WebKitMemoryPressureSettings* settings = web_memory_pressure(RenderingPath::Software);
  ASSERT_NE(settings, nullptr);
  EXPECT_EQ(webkit_memory_pressure_settings_get_memory_limit(settings), 256u);
  EXPECT_DOUBLE_EQ(webkit_memory_pressure_settings_get_conservative_threshold(settings), 0.33);
  EXPECT_DOUBLE_EQ(webkit_memory_pressure_settings_get_strict_threshold(settings), 0.6);
  EXPECT_DOUBLE_EQ(webkit_memory_pressure_settings_get_poll_interval(settings), 10);
  EXPECT_DOUBLE_EQ(webkit_memory_pressure_settings_get_kill_threshold(settings), 0);  // never kills the page
  webkit_memory_pressure_settings_free(settings);
}

TEST_F(MemoryPressure, AcceleratedPathKeepsTheEngineDefaults) { EXPECT_EQ(web_memory_pressure(RenderingPath::Accelerated), nullptr); }

}  // namespace
}  // namespace veldrane::shell::gtk
