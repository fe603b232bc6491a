/*
 * Ties the agent record to the life of its RpcState: the constructors fix how the agent is found,
 * and the destructor stops it before waiting for its threads.
 */
#include "rpc/rpc_state.hpp"

#include "rpc/agent_stop.hpp"
#include "rpc/discovery.hpp"
#include "platform/kept_process.hpp"

namespace veldrane::rpc {
namespace {

constexpr std::chrono::milliseconds kThreadDrainBound{1000};

}  // namespace

RpcState::RpcState() : RpcState([] { return discover_agent(host_discovery_env()); }) {}

RpcState::RpcState(Discover discover, std::optional<std::filesystem::path> keeper)
    : discover_(std::move(discover)), keeper_(std::move(keeper)) {}

std::optional<std::filesystem::path> RpcState::default_keeper() { return platform::installed_keeper(); }

RpcState::~RpcState() {
  // Stop before waiting: threads serving a live agent could use up the whole bound.
  stop_agent(*record_);
  record_->threads.wait_idle(kThreadDrainBound);
}

}  // namespace veldrane::rpc
