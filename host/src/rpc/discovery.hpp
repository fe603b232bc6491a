#pragma once
// Agent runtime discovery: which program starts the agent, with which arguments, in
// which folder. Takes everything it reads from the host as a DiscoveryEnv, so it can
// run against temporary folders and a made-up PATH.

#include "platform/paths.hpp"
#include "rpc/launch_plan.hpp"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace veldrane::rpc {

inline constexpr std::uint64_t kMinPackagedRuntimeBytes = 1'000'000;  // must be larger

struct DiscoveryEnv {
  std::optional<std::string> override_value;  // VELDRANE_CLI's bytes; none when unset
  std::optional<std::filesystem::path> executable_dir;
  platform::CurrentDir current_dir;
  std::string search_path;  // PATH
  // Receives the one log line, written when a runtime is picked from the PATH.
  std::function<void(std::string_view)> log;
};

// The host's own environment: its variables, executable, current folder, and stderr.
DiscoveryEnv host_discovery_env();

DiscoveryResult discover_agent(const DiscoveryEnv& env);

// The folder the agent runs in: the first of `start` and its ancestors that holds both
// "package.json" and "src/cli", else `start` itself.
std::filesystem::path agent_working_dir(const std::filesystem::path& start);

}  // namespace veldrane::rpc
