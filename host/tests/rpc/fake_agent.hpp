/*
 * Gives tests a ready discovery result in place of a real search, and a way to wait until a
 * process has ended. The steps become the helper's command line arguments in the given order.
 */
#pragma once
// Launch plans that run the scripted stand-in agent (helpers/rpc_fake_agent.cpp).

#include "rpc/launch_plan.hpp"
#include "rpc/rpc_state.hpp"

#include <signal.h>
#include <sys/types.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace veldrane::rpc::testing {

inline std::string fake_agent_path() { return VELDRANE_TEST_HELPERS_DIR "/rpc_fake_agent"; }

inline LaunchPlan fake_agent_plan(std::vector<std::string> steps) {
  return LaunchPlan{fake_agent_path(), std::move(steps), std::nullopt};
}

inline RpcState::Discover discover_fake_agent(std::vector<std::string> steps) {
  // The closure owns its steps and copies them on each call, so one value can serve several
  // starts.
  return [steps = std::move(steps)] { return DiscoveryResult::found(fake_agent_plan(steps)); };
}

// Gone, or a zombie nobody has reaped yet (in a container nothing may reap orphans).
inline bool process_gone(pid_t pid) {
  // Signal 0 sends nothing and only asks whether the pid exists. It also succeeds for a zombie,
  // hence the look into /proc below.
  if (::kill(pid, 0) != 0) return true;
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(stat, line);
  // The command name stands in parentheses and may contain one itself, so the last one counts. In
  // "12 (a) b) Z 1" the state letter is two characters after it. An empty line means the process
  // vanished in between.
  const auto close_paren = line.rfind(')');
  return close_paren == std::string::npos || line.substr(close_paren + 2, 1) == "Z";
}

inline bool wait_until_gone(pid_t pid, std::chrono::seconds deadline = std::chrono::seconds(10)) {
  const auto until = std::chrono::steady_clock::now() + deadline;
  while (!process_gone(pid)) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

}  // namespace veldrane::rpc::testing
