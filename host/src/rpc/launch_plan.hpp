#pragma once
// What discovery decides: which program runs the agent, with what, and where.

#include <optional>
#include <string>
#include <vector>

namespace veldrane::rpc {

struct LaunchPlan {
  std::string program;
  std::vector<std::string> arguments;
  std::optional<std::string> working_dir;  // none: the host's current folder is inherited
};

// A plan, or the error text the page shows on its start-up failure screen.
struct DiscoveryResult {
  std::optional<LaunchPlan> plan;
  std::string error;

  static DiscoveryResult found(LaunchPlan plan) { return {std::move(plan), {}}; }
  static DiscoveryResult failed(std::string error) { return {std::nullopt, std::move(error)}; }
};

}  // namespace veldrane::rpc
