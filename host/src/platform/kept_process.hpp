#pragma once
// The agent's process, started below its keeper (veldrane-agent-keeper) so that
// ending it ends everything it started, whatever session or group those processes
// moved to. See keeper/keeper_protocol.hpp.

#include "platform/file_descriptor.hpp"
#include "platform/process.hpp"

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>

namespace veldrane::platform {

struct KeptChild {
  // The keeper's process (its exit code is the agent's); the pipes are the agent's streams.
  PipedChild piped;
  // Closing it asks the keeper to end the agent and everything below it.
  FileDescriptor link;
  pid_t agent_pid = -1;
};

struct KeptSpawnResult {
  std::optional<KeptChild> child;
  std::string error;  // "spawn: " + the system's text when child is empty
  int error_number = 0;
};

// Starts request's program below the keeper program at `keeper`, like spawn_piped
// (same environment, working folder and stream pipes). A program that cannot be run
// fails here with its own errno, as with spawn_piped.
KeptSpawnResult spawn_kept(const SpawnRequest& request, const std::filesystem::path& keeper);

// The keeper installed beside the host's executable, if it is there.
std::optional<std::filesystem::path> installed_keeper();

// Parses the keeper's one line: "started PID" (pid > 0) or "failed ERRNO" (errno > 0).
struct KeeperAnswer {
  bool started = false;
  long value = 0;  // the agent's pid, or the errno
};
std::optional<KeeperAnswer> parse_keeper_answer(std::string_view line);

}  // namespace veldrane::platform
