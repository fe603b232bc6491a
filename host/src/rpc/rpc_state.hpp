#pragma once
// RpcState: the host's record of its one agent process.

#include "rpc/agent_record.hpp"
#include "rpc/launch_plan.hpp"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

namespace veldrane::rpc {

class RpcState {
 public:
  using Discover = std::function<DiscoveryResult()>;

  // Discovers the agent from the host's environment at each rpc_spawn, and starts it
  // below the keeper installed beside the host.
  RpcState();
  // With another discovery (tests start helper programs this way). `keeper`: the
  // keeper program; none starts the agent directly, and then ending it reaches only
  // what stayed in its process group.
  explicit RpcState(Discover discover, std::optional<std::filesystem::path> keeper = default_keeper());
  RpcState(const RpcState&) = delete;
  RpcState& operator=(const RpcState&) = delete;
  // Stops a remaining agent and briefly outwaits its threads, which use the event sink.
  ~RpcState();

  AgentRecord& record() { return *record_; }
  // The exit watcher keeps the record alive for as long as it runs.
  const std::shared_ptr<AgentRecord>& shared_record() { return record_; }
  DiscoveryResult discover() const { return discover_(); }
  const std::optional<std::filesystem::path>& keeper() const { return keeper_; }

  // The running agent's process id (with a keeper, the keeper's), if there is one.
  std::optional<std::uint32_t> agent_pid() { return record_->current_pid(); }

  // The keeper beside the host's executable, if it is installed.
  static std::optional<std::filesystem::path> default_keeper();

 private:
  std::shared_ptr<AgentRecord> record_ = std::make_shared<AgentRecord>();
  Discover discover_;
  std::optional<std::filesystem::path> keeper_;
};

}  // namespace veldrane::rpc
