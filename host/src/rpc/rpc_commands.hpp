#pragma once
// The host commands of the agent bridge: rpc_spawn, rpc_send, rpc_kill. They run on
// the shell's main thread. Events: "rpc:event" and "rpc:stderr" with {"data": line},
// "rpc:exit" with {"code": int32}.

#include "rpc/rpc_state.hpp"
#include "shell/host_api.hpp"

namespace veldrane::rpc {

// Starts the agent unless one is running (then null, nothing started). `events` must
// outlive the agent's threads.
CommandResult rpc_spawn(RpcState& state, EventSink& events);

// Writes args["line"] and one line feed to the agent's standard input.
CommandResult rpc_send(RpcState& state, const Json& args);

// The stop procedure; also run by the host at exit. Always null.
CommandResult rpc_kill(RpcState& state);

}  // namespace veldrane::rpc
