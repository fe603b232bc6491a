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
  child.reaped_signal.notify_all();
  return true;
}

}  // namespace

void stop_agent(AgentRecord& record) {
  AgentRecord::Taken taken;
  {
    std::lock_guard guard(record.lock);
    taken = record.take_locked();
  }
  if (!taken.agent) return;
  AgentChild& child = *taken.agent;

  // End of input: a well-behaved agent finishes by itself.
  taken.stdin_pipe.reset();

  const auto deadline = Clock::now() + kStopGrace;
  for (;;) {
    if (has_ended(child)) return;
    const auto now = Clock::now();
    if (now >= deadline) break;
    std::this_thread::sleep_for(std::min<Clock::duration>(kStopPollInterval, deadline - now));
  }

  std::lock_guard guard(child.lock);
  if (child.process.reaped()) return;
  // Under the child lock the child cannot be reaped meanwhile, so its pid (and group
  // id) is still its own when the signal goes out.
  child.process.kill_tree();
  if (child.process.wait_for(kForcedStopWait) != Status::running) child.reaped_signal.notify_all();
}

}  // namespace veldrane::rpc
