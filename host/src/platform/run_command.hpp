#pragma once
// Running other programs by their argument vector, never through a shell, so
// no character of an argument has a meaning of its own.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace veldrane::platform {

// What a program run to completion left behind.
struct CommandRun {
  // The system error text when the program could not be started; empty otherwise.
  std::string spawn_error;
  // As ChildProcess reports it (128 + the signal for a program a signal ended),
  // or -1 when the outcome is unknown.
  int exit_code = -1;
  std::string out;
  std::string err;

  bool started() const { return spawn_error.empty(); }
  bool succeeded() const { return started() && exit_code == 0; }
};

// Runs argv[0] (searched in PATH unless it holds a "/") with the given arguments in
// working_dir (the current folder when empty), in a process group of its own, with
// an empty standard input, and waits for it, collecting its standard output and
// standard error.
CommandRun run_command(const std::vector<std::string>& argv,
                       const std::filesystem::path& working_dir = {});

// Starts argv[0] (searched in PATH unless it holds a "/") in a session of its own,
// with its standard streams on /dev/null, and returns without waiting for it. The
// program is not a child of this process, so it never lingers as a zombie.
// Returns the system error text when it could not be started.
std::optional<std::string> start_detached(const std::vector<std::string>& argv);

}  // namespace veldrane::platform
