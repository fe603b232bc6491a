/*
 * Keeps the times of recent reloads: after three within 60 seconds the next is refused, and a
 * refusal is not recorded.
 */
#include "shell/page_recovery.hpp"

namespace veldrane::shell {

bool PageRecovery::reload_after(PageEnd end, Clock::time_point now) {
  if (end == PageEnd::OnPurpose) return false;
  while (!reloads_.empty() && now - reloads_.front() >= kWithin) reloads_.pop_front();
  if (static_cast<int>(reloads_.size()) >= kMaxReloads) return false;
  reloads_.push_back(now);
  return true;
}

}  // namespace veldrane::shell
