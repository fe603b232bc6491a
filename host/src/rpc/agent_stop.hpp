#pragma once
// The stop procedure: rpc_kill, and the host's exit.

#include "rpc/agent_record.hpp"

#include <chrono>

namespace veldrane::rpc {

inline constexpr std::chrono::milliseconds kStopGrace{3000};
inline constexpr std::chrono::milliseconds kStopPollInterval{50};
// The keeper ends everything below it at once when asked; a keeper that does not
// is killed with its process group after this.
inline constexpr std::chrono::milliseconds kKeeperSweepWait{3000};
// After SIGKILL the agent normally ends at once; an agent stuck in the kernel must not
// hold the host's exit forever.
inline constexpr std::chrono::milliseconds kForcedStopWait{5000};

// Takes the agent out of the record; its standard input is closed once what was
// sent has been written (at most kStopGrace). Gives it kStopGrace to end by itself,
// then ends it and everything it started (through its keeper, else its process
// group) and reaps it. Returns at once when there is no agent. Never fails, and
// never waits for the agent's input.
void stop_agent(AgentRecord& record);

}  // namespace veldrane::rpc
