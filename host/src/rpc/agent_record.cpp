/*
 * Tracks running agent threads through a shared counter and hands the current agent out of its
 * record under the record's lock, so that whoever takes it owns its shutdown.
 */
#include "rpc/agent_record.hpp"

#include <thread>
#include <utility>

namespace veldrane::rpc {

void AgentThreads::start(std::function<void()> fn) noexcept {
  {
    // Counted before the thread exists, so a `wait_idle` right after `start` cannot see zero too
    // early.
    std::lock_guard guard(count_->lock);
    ++count_->running;
  }
  std::thread([count = count_, fn = std::move(fn)]() mutable {
    fn();
    fn = nullptr;  // what the thread held is released before it counts as ended
    std::lock_guard guard(count->lock);
    --count->running;
    count->idle.notify_all();
  }).detach();
}

bool AgentThreads::wait_idle(std::chrono::milliseconds bound) {
  std::unique_lock guard(count_->lock);
  return count_->idle.wait_for(guard, bound, [this] { return count_->running == 0; });
}

AgentRecord::Taken AgentRecord::take_locked(std::chrono::steady_clock::time_point input_deadline) {
  Taken taken{std::move(agent), std::move(input), pid};
  agent.reset();
  input.reset();
  pid = 0;
  // The record's lock, which `close_after` expects, is still held here.
  if (taken.input) taken.input->close_after(input_deadline);
  return taken;
}

std::optional<AgentRecord::Taken> AgentRecord::take_if_current(const std::shared_ptr<AgentChild>& expected) {
  std::lock_guard guard(lock);
  // The null test keeps a null `expected` from matching an empty record.
  if (!agent || agent != expected) return std::nullopt;
  return take_locked(std::chrono::steady_clock::now());
}

std::optional<std::uint32_t> AgentRecord::current_pid() {
  std::lock_guard guard(lock);
  if (!agent) return std::nullopt;
  return pid;
}

}  // namespace veldrane::rpc
