/*
 * Checks when a page whose process ended is loaded again. PageRecovery remembers earlier ends, and
 * the caller passes in the time, so the tests step through minutes without waiting.
 */
#include "shell/page_recovery.hpp"

#include <gtest/gtest.h>

namespace veldrane::shell {
namespace {

using namespace std::chrono_literals;
using Clock = PageRecovery::Clock;

TEST(PageRecovery, CrashesAndTheMemoryLimitBringThePageBackAnEndOnPurposeDoesNot) {
  struct Case {
    PageEnd end;
    bool reloads;
  };
  // Each row gets a fresh PageRecovery, so no earlier crash counts against it.
  for (auto [end, reloads] : {Case{PageEnd::Crashed, true}, Case{PageEnd::MemoryLimit, true}, Case{PageEnd::OnPurpose, false}}) {
    PageRecovery recovery;
    EXPECT_EQ(recovery.reload_after(end, Clock::time_point{}), reloads) << static_cast<int>(end);
  }
}

TEST(PageRecovery, APageThatKeepsCrashingStaysDownUntilTheCrashesAreAMinuteOld) {
  PageRecovery recovery;
  const Clock::time_point t0{};
  EXPECT_TRUE(recovery.reload_after(PageEnd::Crashed, t0));
  EXPECT_TRUE(recovery.reload_after(PageEnd::MemoryLimit, t0 + 5s));
  EXPECT_TRUE(recovery.reload_after(PageEnd::Crashed, t0 + 10s));
  EXPECT_FALSE(recovery.reload_after(PageEnd::Crashed, t0 + 15s));  // a fourth within the minute
  EXPECT_FALSE(recovery.reload_after(PageEnd::Crashed, t0 + 59s));
  // An end exactly 60s old no longer counts. The refused ends at 15s and 59s do not count either:
  // only those at 5s and 10s remain, which leaves room for a third. At 61s the three are 5s, 10s
  // and 60s, so the answer is no again.
  EXPECT_TRUE(recovery.reload_after(PageEnd::Crashed, t0 + 60s));  // the first has aged out
  EXPECT_FALSE(recovery.reload_after(PageEnd::Crashed, t0 + 61s));
  // Ends on purpose never count against the crashes.
  EXPECT_FALSE(recovery.reload_after(PageEnd::OnPurpose, t0 + 200s));
  EXPECT_TRUE(recovery.reload_after(PageEnd::Crashed, t0 + 200s));
}

}  // namespace
}  // namespace veldrane::shell
