#include "platform/process.hpp"

#include "platform/pipe_io.hpp"

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <thread>
#include <utility>

extern char** environ;

namespace veldrane::platform {

std::int32_t exit_code_from_wait_status(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

ChildProcess::ChildProcess(ChildProcess&& other) noexcept
    : pid_(std::exchange(other.pid_, -1)),
      reaped_(std::exchange(other.reaped_, false)),
      exit_code_(other.exit_code_) {}

ChildProcess& ChildProcess::operator=(ChildProcess&& other) noexcept {
  pid_ = std::exchange(other.pid_, -1);
  reaped_ = std::exchange(other.reaped_, false);
  exit_code_ = other.exit_code_;
  return *this;
}

ChildProcess::Status ChildProcess::reap(int options) {
  if (reaped_) return Status::ended;
  if (pid_ <= 0) return Status::query_failed;
  for (;;) {
    int status = 0;
    pid_t got = ::waitpid(pid_, &status, options);
    if (got == 0) return Status::running;
    if (got == pid_) {
      exit_code_ = exit_code_from_wait_status(status);
      reaped_ = true;
      return Status::ended;
    }
    if (errno == EINTR) continue;
    // The pid is no longer ours to wait for, so it must not be signalled either.
    reaped_ = true;
    return Status::query_failed;
  }
}

ChildProcess::Status ChildProcess::poll() { return reap(WNOHANG); }

ChildProcess::Status ChildProcess::wait() { return reap(0); }

ChildProcess::Status ChildProcess::wait_for(std::chrono::milliseconds bound) {
  using namespace std::chrono;
  const auto deadline = steady_clock::now() + bound;
  for (;;) {
    Status status = poll();
    if (status != Status::running) return status;
    auto now = steady_clock::now();
    if (now >= deadline) return Status::running;
    std::this_thread::sleep_for(std::min<steady_clock::duration>(milliseconds(10), deadline - now));
  }
}

FileDescriptor ChildProcess::exit_handle() const {
#ifdef SYS_pidfd_open
  // Unreaped, the pid is still this child's: the descriptor cannot name another process.
  if (!reaped_ && pid_ > 0) return FileDescriptor(static_cast<int>(::syscall(SYS_pidfd_open, pid_, 0)));
#endif
  return FileDescriptor();
}

bool wait_for_exit_handle(const FileDescriptor& handle, std::chrono::milliseconds bound) {
  pollfd entry{handle.get(), POLLIN, 0};
  const int timeout = bound.count() < 0 ? -1 : static_cast<int>(bound.count());
  for (;;) {
    const int ready = ::poll(&entry, 1, timeout);
    if (ready >= 0) return ready > 0;
    if (errno != EINTR) return true;  // nothing to wait on: let the caller ask the child
  }
}

void ChildProcess::kill_tree() {
  // An unreaped child keeps its pid, and with it its group id, reserved: the
  // signal cannot reach an unrelated process group.
  if (reaped_ || pid_ <= 0) return;
  if (::kill(-pid_, SIGKILL) != 0) ::kill(pid_, SIGKILL);
}

namespace {

// posix_spawn's attribute and file-action objects, destroyed on every path.
struct SpawnSetup {
  posix_spawnattr_t attr;
  posix_spawn_file_actions_t actions;
  SpawnSetup() {
    posix_spawnattr_init(&attr);
    posix_spawn_file_actions_init(&actions);
  }
  ~SpawnSetup() {
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
  }
  SpawnSetup(const SpawnSetup&) = delete;
  SpawnSetup& operator=(const SpawnSetup&) = delete;
};

SpawnResult spawn_failure(int error_number) {
  return {std::nullopt, "spawn: " + error_text(error_number), error_number};
}

}  // namespace

// posix_spawn runs the program after the child's chdir; the host's own notion of a
// relative path (Windows resolves it against the parent's folder) is kept.
std::string program_path(const SpawnRequest& request) {
  const std::string& program = request.program;
  if (!request.working_dir || program.empty() || program.front() == '/' ||
      program.find('/') == std::string::npos) {
    return program;
  }
  char cwd[4096];
  if (::getcwd(cwd, sizeof cwd) == nullptr) return program;
  return std::string(cwd) + "/" + program;
}

SpawnResult spawn_piped(const SpawnRequest& request) {
  ignore_broken_pipe_signal();
  if (request.program.empty()) return spawn_failure(ENOENT);

  Pipe in, out, err;
  for (Pipe* pipe : {&in, &out, &err}) {
    if (int e = make_pipe(*pipe)) return spawn_failure(e);
  }

  SpawnSetup setup;
  auto& actions = setup.actions;
  posix_spawn_file_actions_adddup2(&actions, in.read_end.get(), STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, out.write_end.get(), STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, err.write_end.get(), STDERR_FILENO);
  if (request.working_dir) {
    posix_spawn_file_actions_addchdir_np(&actions, request.working_dir->c_str());
  }
  int first_closed = STDERR_FILENO + 1;
  if (request.descriptor_3 > 3) {
    posix_spawn_file_actions_adddup2(&actions, request.descriptor_3, 3);
    first_closed = 4;
  }
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 34))
  // Also covers descriptors that other code in the host opened without O_CLOEXEC.
  posix_spawn_file_actions_addclosefrom_np(&actions, first_closed);
#endif

  auto& attr = setup.attr;
  sigset_t signals;
  sigemptyset(&signals);
  posix_spawnattr_setsigmask(&attr, &signals);
  // The host ignores SIGPIPE; an ignored signal would survive exec into the agent.
  sigaddset(&signals, SIGPIPE);
  posix_spawnattr_setsigdefault(&attr, &signals);
  posix_spawnattr_setpgroup(&attr, 0);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

  const std::string program = program_path(request);
  std::vector<char*> argv;
  argv.reserve(request.arguments.size() + 2);
  argv.push_back(const_cast<char*>(request.program.c_str()));
  for (const auto& argument : request.arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);

  pid_t pid = -1;
  // glibc's posix_spawn reports exec failures (missing program, no permission)
  // synchronously, so they surface here and not as an exit code 127.
  int e = ::posix_spawnp(&pid, program.c_str(), &actions, &attr, argv.data(), environ);
  if (e != 0) return spawn_failure(e);

  PipedChild child{ChildProcess(pid), std::move(in.write_end), std::move(out.read_end), std::move(err.read_end)};
  return {std::move(child), {}, 0};
}

}  // namespace veldrane::platform
