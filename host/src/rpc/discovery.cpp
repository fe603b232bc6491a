#include "rpc/discovery.hpp"

#include "rpc/executable_search.hpp"
#include "rpc/white_space_split.hpp"

#include <cstdio>
#include <cstdlib>
#include <system_error>
#include <vector>

namespace veldrane::rpc {
namespace {

namespace fs = std::filesystem;

constexpr const char* kScriptCandidates[] = {"../../dist/cli/index.js", "../dist/cli/index.js", "dist/cli/index.js"};
constexpr const char* kRuntimeNames[] = {"node.exe", "node"};
constexpr const char* kModeArgument = "desktop";

bool entry_exists(const fs::path& path) {
  std::error_code ec;
  return fs::exists(path, ec);
}

fs::path packaged_script(const fs::path& folder) { return folder / "dist" / "cli" / "index.js"; }

// Rule 2: a runtime and the agent shipped next to the host's executable. The size
// test rejects placeholder files.
std::optional<LaunchPlan> packaged_plan(const std::optional<fs::path>& folder) {
  if (!folder) return std::nullopt;
  const fs::path runtime = *folder / "node";
  const fs::path script = packaged_script(*folder);
  std::error_code ec;
  if (!fs::is_regular_file(runtime, ec) || size_or_zero(runtime) <= kMinPackagedRuntimeBytes) return std::nullopt;
  if (!entry_exists(script)) return std::nullopt;
  return LaunchPlan{runtime.string(), {script.string(), kModeArgument}, std::nullopt};
}

// The first usable Node runtime on the PATH runs `script`.
DiscoveryResult path_runtime_plan(const DiscoveryEnv& env, const fs::path& script) {
  const auto folders = split_search_path(env.search_path, ':');
  std::vector<std::string> names;
  for (const char* name : kRuntimeNames) {
    for (auto& variant : names_to_search(name, std::nullopt)) names.push_back(std::move(variant));
  }

  std::vector<std::string> skipped;
  for (const fs::path& match : find_executables(names, folders)) {
    const std::string path = match.string();
    const std::uint64_t size = size_or_zero(match);
    const bool stub = is_store_stub(path);
    if (size >= kMinPathRuntimeBytes && !stub) {
      if (env.log) env.log("[veldrane] resolved node: " + path + "\n");
      return DiscoveryResult::found(LaunchPlan{path, {script.string(), kModeArgument}, std::nullopt});
    }
    skipped.push_back(skipped_entry(path, size, stub));
  }
  return DiscoveryResult::failed(node_not_found_message(skipped));
}

// Rule 3: running from inside the agent's project, with Node on the PATH.
DiscoveryResult checkout_plan(const DiscoveryEnv& env) {
  if (!env.current_dir.path) return DiscoveryResult::failed(env.current_dir.error);

  std::optional<fs::path> script;
  for (const char* candidate : kScriptCandidates) {
    // Joined as is: the ".." steps stay, as the user's own folder names do.
    fs::path joined = *env.current_dir.path / candidate;
    if (entry_exists(joined)) {
      script = std::move(joined);
      break;
    }
  }
  if (!script) return DiscoveryResult::failed("dist/cli/index.js not found — run `npm run build` at repo root");
  return path_runtime_plan(env, *script);
}

DiscoveryResult program_and_arguments(const DiscoveryEnv& env) {
  // Rule 1: an explicit command line. Text that is not UTF-8 counts as unset.
  if (env.override_value) {
    if (auto pieces = split_at_white_space(*env.override_value)) {
      if (pieces->empty()) return DiscoveryResult::failed("VELDRANE_CLI is empty");
      LaunchPlan plan;
      plan.program = std::move(pieces->front());
      plan.arguments.assign(std::make_move_iterator(pieces->begin() + 1), std::make_move_iterator(pieces->end()));
      return DiscoveryResult::found(std::move(plan));
    }
  }
  if (auto plan = packaged_plan(env.executable_dir)) return DiscoveryResult::found(std::move(*plan));
  // The Linux packages (the release tarball, the .deb) ship the agent but no
  // runtime: it runs on the system's Node, found as in a checkout.
  if (env.executable_dir && entry_exists(packaged_script(*env.executable_dir))) {
    return path_runtime_plan(env, packaged_script(*env.executable_dir));
  }
  return checkout_plan(env);
}

}  // namespace

fs::path agent_working_dir(const fs::path& start) {
  for (fs::path folder = start;; folder = folder.parent_path()) {
    if (entry_exists(folder / "package.json") && entry_exists(folder / "src" / "cli")) return folder;
    if (folder == folder.parent_path() || folder.empty()) break;
  }
  return start;
}

DiscoveryResult discover_agent(const DiscoveryEnv& env) {
  DiscoveryResult result = program_and_arguments(env);
  if (result.plan && env.current_dir.path) {
    result.plan->working_dir = agent_working_dir(*env.current_dir.path).string();
  }
  return result;
}

DiscoveryEnv host_discovery_env() {
  DiscoveryEnv env;
  if (const char* value = std::getenv("VELDRANE_CLI")) env.override_value = value;
  env.executable_dir = platform::executable_dir();
  env.current_dir = platform::current_dir();
  if (const char* path = std::getenv("PATH")) env.search_path = path;
  env.log = [](std::string_view line) {
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
  };
  return env;
}

}  // namespace veldrane::rpc
