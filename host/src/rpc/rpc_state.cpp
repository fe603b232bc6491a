#include "rpc/rpc_state.hpp"

#include "rpc/agent_stop.hpp"
#include "rpc/discovery.hpp"

namespace veldrane::rpc {
namespace {

constexpr std::chrono::milliseconds kThreadDrainBound{1000};

}  // namespace

RpcState::RpcState() : RpcState([] { return discover_agent(host_discovery_env()); }) {}

RpcState::RpcState(Discover discover) : discover_(std::move(discover)) {}

RpcState::~RpcState() {
  stop_agent(*record_);
  record_->threads.wait_idle(kThreadDrainBound);
}

}  // namespace veldrane::rpc
