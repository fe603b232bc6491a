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
        break;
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
