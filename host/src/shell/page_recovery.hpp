#pragma once
// Whether the page comes back after its web process ended. A crash (or the
// engine's memory limit) leaves a blank window; loading the page again brings
// the interface back, and the agent, which lives in the host, announces its
// tabs to the new page as after any reload. A page that keeps crashing is not
// loaded again and again: past a few crashes in a short while it stays down.

#include <chrono>
#include <deque>

namespace veldrane::shell {

enum class PageEnd {
  /** The web process crashed. */
  Crashed,
  /** The engine ended it past its memory limit. */
  MemoryLimit,
  /** The application ended it on purpose (a restart of the whole program). */
  OnPurpose,
};

class PageRecovery {
 public:
  using Clock = std::chrono::steady_clock;

  static constexpr int kMaxReloads = 3;
  static constexpr std::chrono::seconds kWithin{60};

  /** Notes an end of the page at `now`; true when the page is to be loaded again. */
  bool reload_after(PageEnd end, Clock::time_point now);

 private:
  std::deque<Clock::time_point> reloads_;
};

}  // namespace veldrane::shell
