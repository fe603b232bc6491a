#pragma once
// The agent's exit watcher: notices the end of the agent process and announces it.

#include "rpc/agent_record.hpp"
#include "shell/host_api.hpp"

#include <chrono>
#include <memory>

namespace veldrane::rpc {

inline constexpr std::chrono::milliseconds kExitPollInterval{500};

// Sleeps until `child` ends (asking every kExitPollInterval where the system has no
// process descriptors), then clears it from `record`
// and broadcasts rpc:exit with its exit code, as an event of `source` (the agent's). Ends silently when the stop procedure
// reaps the child first, when the system no longer knows the child, or when `record`
// no longer holds this child: then the page has stopped or replaced this agent, and
// an exit event would be taken for the end of its successor.
void watch_agent_exit(AgentRecord& record, std::shared_ptr<AgentChild> child, EventSink& events,
                      const std::shared_ptr<EventSource>& source);

}  // namespace veldrane::rpc
