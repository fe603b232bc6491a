#include "rpc/exit_watcher.hpp"

#include "rpc/broadcast.hpp"
#include "rpc/event_payload.hpp"

#include <cstdint>

namespace veldrane::rpc {

void watch_agent_exit(AgentRecord& record, std::shared_ptr<AgentChild> child, EventSink& events,
                      const std::shared_ptr<EventSource>& source) {
  using Status = platform::ChildProcess::Status;
  std::int32_t code = 0;
  {
    std::unique_lock guard(child->lock);
    // Where the system gives one, the watcher sleeps until the process ends
    // instead of waking every kExitPollInterval: an idle agent costs nothing.
    platform::FileDescriptor exit_handle = child->process.exit_handle();
    bool woken_by_handle = false;
    for (;;) {
      if (child->process.reaped()) return;  // the stop procedure got there first
      const Status status = child->process.poll();
      if (status == Status::query_failed) {
        guard.unlock();
        record.take_if_current(child);
        return;
      }
      if (status == Status::ended) {
        code = child->process.exit_code();
        child->keeper_link.reset();
        child->reaped_signal.notify_all();
        // Its last lines first. Not for ever: something it started may hold its
        // output open, and then the end is announced as it always was, this late.
        child->streams_closed.wait_for(guard, kExitPollInterval, [&] { return child->open_streams == 0; });
        break;
      }
      // Woken while the child still runs: the handle cannot be trusted; ask on the clock.
      if (woken_by_handle) exit_handle.reset();
      if (exit_handle.valid()) {
        // A reap by the stop procedure follows the end, so it wakes this wait too.
        guard.unlock();
        platform::wait_for_exit_handle(exit_handle, std::chrono::milliseconds(-1));
        guard.lock();
        woken_by_handle = true;
        continue;
      }
      // Releases the child lock while asleep; the stop procedure wakes us when it reaps.
      child->reaped_signal.wait_for(guard, kExitPollInterval);
    }
  }
  // Record cleared before the event, so a page that answers rpc:exit with rpc_spawn
  // starts a fresh agent. The taken input's writer closes its pipe.
  if (!record.take_if_current(child)) return;
  broadcast(events, source, "rpc:exit", exit_payload(code));
}

}  // namespace veldrane::rpc
