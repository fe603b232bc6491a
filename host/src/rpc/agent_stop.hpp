#pragma once
// The stop procedure: rpc_kill, and the host's exit.

#include "rpc/agent_record.hpp"

#include <chrono>

namespace veldrane::rpc {

inline constexpr std::chrono::milliseconds kStopGrace{3000};
inline constexpr std::chrono::milliseconds kStopPollInterval{50};
// After SIGKILL the agent normally ends at once; an agent stuck in the kernel must not
// hold the host's exit forever.
inline constexpr std::chrono::milliseconds kForcedStopWait{5000};

// Takes the agent out of the record and closes its standard input, gives it
// kStopGrace to end by itself, then kills its process group and reaps it. Returns at
// once when there is no agent. Never fails.
void stop_agent(AgentRecord& record);

}  // namespace veldrane::rpc
