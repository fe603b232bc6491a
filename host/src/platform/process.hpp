#pragma once
// Child processes with piped standard streams: start, ask whether they ended, wait,
// and end a whole process tree. POSIX implementation; a Win32 one would sit beside it.

#include "platform/file_descriptor.hpp"

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace veldrane::platform {

// Exit code of a process from its wait status: the code it passed to exit(), or
// 128 + the signal number when a signal ended it (the shells' convention, so an
// agent ended by SIGKILL reports 137).
std::int32_t exit_code_from_wait_status(int status);

class ChildProcess {
 public:
  enum class Status {
    running,
    ended,         // reaped now or earlier; exit_code() holds the outcome
    query_failed,  // the system no longer knows the child (someone else reaped it)
  };

  ChildProcess() = default;
  explicit ChildProcess(pid_t pid) : pid_(pid) {}
  ChildProcess(ChildProcess&& other) noexcept;
  ChildProcess& operator=(ChildProcess&& other) noexcept;
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;
  // Never blocks: a child that was never waited for stays a zombie until the host ends.
  ~ChildProcess() = default;

  pid_t pid() const { return pid_; }
  // Once reaped, the pid may belong to another process: nothing may signal it any more.
  bool reaped() const { return reaped_; }
  std::int32_t exit_code() const { return exit_code_; }

  // Has it ended? Never blocks.
  Status poll();
  // Blocks until it ends.
  Status wait();
  // Blocks at most `bound`; returns running when it is still alive after that.
  Status wait_for(std::chrono::milliseconds bound);

  // SIGKILL to the child's whole process group: the child and everything it started
  // that stayed in its group. Does nothing once reaped.
  void kill_tree();

  // A descriptor that becomes readable when the child ends (a Linux process
  // descriptor), so a watcher can sleep until then instead of asking on a clock.
  // Invalid once reaped (the pid may name another process) or where the system
  // has none.
  FileDescriptor exit_handle() const;

 private:
  Status reap(int options);

  pid_t pid_ = -1;
  bool reaped_ = false;
  std::int32_t exit_code_ = 0;
};

// Blocks until `handle` (ChildProcess::exit_handle) says its process ended, or
// `bound` passes (negative: no bound). True when it ended, or when the handle
// cannot be waited on.
bool wait_for_exit_handle(const FileDescriptor& handle, std::chrono::milliseconds bound);

struct SpawnRequest {
  std::string program;  // searched in PATH unless it holds a "/"
  std::vector<std::string> arguments;
  std::optional<std::string> working_dir;  // none: the host's current folder
  // Handed to the child as its descriptor 3 when not negative; it must be above 3.
  int descriptor_3 = -1;
};

// A started child and the host's ends of its three standard-stream pipes.
struct PipedChild {
  ChildProcess process;
  FileDescriptor stdin_write;
  FileDescriptor stdout_read;
  FileDescriptor stderr_read;
};

struct SpawnResult {
  std::optional<PipedChild> child;
  std::string error;  // "spawn: " + the system's text when child is empty
  int error_number = 0;  // the errno behind `error`
};

// The path posix_spawn runs for request.program: a relative path with a "/" is taken
// from the host's current folder, as on Windows, not from the child's working folder.
std::string program_path(const SpawnRequest& request);

// Starts the program with the host's environment, stdin/stdout/stderr on new pipes,
// in a process group of its own (so kill_tree reaches its descendants), and with no
// other descriptor of the host (but descriptor_3). Failures to start, including a program that does not
// exist or cannot be executed, are reported here rather than as an exit code.
SpawnResult spawn_piped(const SpawnRequest& request);

}  // namespace veldrane::platform
