#include "rpc/agent_stop.hpp"

#include <algorithm>
#include <thread>

namespace veldrane::rpc {
namespace {

using Clock = std::chrono::steady_clock;
using Status = platform::ChildProcess::Status;

// True when the child is reaped, by this call or by the exit watcher before.
bool has_ended(AgentChild& child) {
  std::lock_guard guard(child.lock);
  if (child.process.reaped()) return true;
  if (child.process.poll() == Status::running) return false;
  child.keeper_link.reset();
  child.reaped_signal.notify_all();
  return true;
}

}  // namespace

void stop_agent(AgentRecord& record) {
  const auto grace_end = Clock::now() + kStopGrace;
  AgentRecord::Taken taken;
  {
    std::lock_guard guard(record.lock);
    // End of input once what was sent is written: a well-behaved agent then
    // finishes by itself. The input's writer does that; nothing here waits for it.
    taken = record.take_locked(grace_end);
  }
  if (!taken.agent) return;
  AgentChild& child = *taken.agent;

  for (;;) {
    if (has_ended(child)) return;
    const auto now = Clock::now();
    if (now >= grace_end) break;
    std::this_thread::sleep_for(std::min<Clock::duration>(kStopPollInterval, grace_end - now));
  }

  std::lock_guard guard(child.lock);
  if (child.process.reaped()) return;
  // The keeper ends the agent and everything below it once its link closes.
  if (child.keeper_link) {
    child.keeper_link.reset();
    if (child.process.wait_for(kKeeperSweepWait) != Status::running) {
      child.reaped_signal.notify_all();
      return;
    }
  }
  // Under the child lock the child cannot be reaped meanwhile, so its pid (and group
  // id) is still its own when the signal goes out.
  child.process.kill_tree();
  if (child.process.wait_for(kForcedStopWait) != Status::running) child.reaped_signal.notify_all();
}

}  // namespace veldrane::rpc
