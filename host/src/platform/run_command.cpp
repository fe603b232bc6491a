#include "platform/run_command.hpp"

#include "platform/file_descriptor.hpp"
#include "platform/process.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

extern char** environ;

namespace veldrane::platform {
namespace {

std::string error_text(int code) {
  char buffer[256];
  return strerror_r(code, buffer, sizeof buffer);  // GNU form: returns the text
}

struct Pipe {
  FileDescriptor read;
  FileDescriptor write;
};

// Both ends close on exec, so a program started concurrently by another thread
// never inherits them and keeps our reader waiting for an end of file.
int open_pipe(Pipe& pipe) {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return errno;
  pipe.read.reset(fds[0]);
  pipe.write.reset(fds[1]);
  return 0;
}

std::vector<char*> c_argv(const std::vector<std::string>& argv) {
  std::vector<char*> out;
  out.reserve(argv.size() + 1);
  for (const auto& arg : argv) out.push_back(const_cast<char*>(arg.c_str()));
  out.push_back(nullptr);
  return out;
}

// Reads both pipes until both reach their end; reading them together keeps a
// child that fills one pipe while we wait on the other from blocking forever.
void drain(int out_fd, std::string& out, int err_fd, std::string& err) {
  std::array<pollfd, 2> fds{{{out_fd, POLLIN, 0}, {err_fd, POLLIN, 0}}};
  std::array<std::string*, 2> sinks{&out, &err};
  char buffer[16384];
  int open = 2;
  while (open > 0) {
    if (::poll(fds.data(), fds.size(), -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    for (std::size_t i = 0; i < fds.size(); ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        sinks[i]->append(buffer, static_cast<std::size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        fds[i].fd = -1;  // poll ignores negative descriptors
        --open;
      }
    }
  }
}

int wait_for(pid_t pid, int& status) {
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return errno;
  }
  return 0;
}

// Where execvp would look for `file`, worked out before forking: the forked
// children may only call async-signal-safe functions, and execvp is not one.
std::vector<std::string> program_candidates(const std::string& file) {
  if (file.empty()) return {};
  if (file.find('/') != std::string::npos) return {file};
  const char* env_path = std::getenv("PATH");
  std::string_view search = env_path ? env_path : "/bin:/usr/bin";
  std::vector<std::string> out;
  std::size_t start = 0;
  while (true) {
    std::size_t end = search.find(':', start);
    std::string_view dir = search.substr(start, end == std::string_view::npos ? end : end - start);
    out.push_back((dir.empty() ? std::string(".") : std::string(dir)) + "/" + file);
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return out;
}

[[noreturn]] void report_errno_and_exit(int fd, int code) {
  ssize_t ignored = ::write(fd, &code, sizeof code);
  (void)ignored;
  ::_exit(127);
}

// Runs in the grandchild: only async-signal-safe calls from here on.
[[noreturn]] void exec_detached(const std::vector<char*>& candidates, char* const* argv,
                                const sigset_t& no_signals, int error_fd) {
  int null_fd = ::open("/dev/null", O_RDWR);
  if (null_fd < 0) report_errno_and_exit(error_fd, errno);
  for (int target = 0; target <= 2; ++target) {
    if (::dup2(null_fd, target) < 0) report_errno_and_exit(error_fd, errno);
  }
  // Descriptors the host opened without close-on-exec must not reach the editor.
  ::close_range(3, UINT_MAX, CLOSE_RANGE_CLOEXEC);
  ::sigprocmask(SIG_SETMASK, &no_signals, nullptr);
  struct sigaction defaults {};
  defaults.sa_handler = SIG_DFL;
  ::sigaction(SIGPIPE, &defaults, nullptr);

  // Like execvp: a missing candidate moves on to the next folder; a program that
  // exists but cannot run is the answer; a denied one counts only if none ran.
  int error = ENOENT;
  bool denied = false;
  for (char* candidate : candidates) {
    ::execve(candidate, argv, environ);
    int failure = errno;
    if (failure == EACCES) {
      denied = true;
    } else if (failure == ENOENT || failure == ENOTDIR || failure == ELOOP ||
               failure == ENAMETOOLONG || failure == ESTALE || failure == ENODEV ||
               failure == ETIMEDOUT) {
      error = failure;
    } else {
      report_errno_and_exit(error_fd, failure);
    }
  }
  report_errno_and_exit(error_fd, denied ? EACCES : error);
}

}  // namespace

CommandRun run_command(const std::vector<std::string>& argv, const std::filesystem::path& working_dir) {
  CommandRun run;
  if (argv.empty()) {
    run.spawn_error = error_text(EINVAL);
    return run;
  }
  SpawnRequest request{argv[0], {argv.begin() + 1, argv.end()}, std::nullopt};
  if (!working_dir.empty()) request.working_dir = working_dir.string();
  SpawnResult spawned = spawn_piped(request);
  if (!spawned.child) {
    run.spawn_error = error_text(spawned.error_number);
    return run;
  }
  PipedChild& child = *spawned.child;
  child.stdin_write.reset();  // nothing to say: the program reads an end of file
  drain(child.stdout_read.get(), run.out, child.stderr_read.get(), run.err);
  if (child.process.wait() == ChildProcess::Status::ended) run.exit_code = child.process.exit_code();
  return run;
}

std::optional<std::string> start_detached(const std::vector<std::string>& argv) {
  if (argv.empty()) return error_text(EINVAL);
  std::vector<std::string> candidates = program_candidates(argv[0]);
  if (candidates.empty()) return error_text(ENOENT);
  std::vector<char*> candidate_ptrs;
  for (auto& c : candidates) candidate_ptrs.push_back(c.data());
  auto args = c_argv(argv);
  sigset_t no_signals;
  sigemptyset(&no_signals);

  // The grandchild reports a failed exec through this pipe; a successful exec
  // closes it (close-on-exec), so an empty read means the program is running.
  Pipe errors;
  if (int e = open_pipe(errors); e != 0) return error_text(e);

  pid_t middle = ::fork();
  if (middle < 0) return error_text(errno);
  if (middle == 0) {
    // The middle child gives the program a session of its own and leaves at
    // once, so the program is re-parented to init, which reaps it.
    ::setsid();
    pid_t program = ::fork();
    if (program < 0) report_errno_and_exit(errors.write.get(), errno);
    if (program == 0) exec_detached(candidate_ptrs, args.data(), no_signals, errors.write.get());
    ::_exit(0);
  }
  errors.write.reset();
  int status = 0;
  wait_for(middle, status);

  int child_error = 0;
  std::size_t got = 0;
  auto* bytes = reinterpret_cast<char*>(&child_error);
  while (got < sizeof child_error) {
    ssize_t n = ::read(errors.read.get(), bytes + got, sizeof child_error - got);
    if (n > 0) {
      got += static_cast<std::size_t>(n);
    } else if (n == 0 || errno != EINTR) {
      break;
    }
  }
  if (got == sizeof child_error) return error_text(child_error);
  return std::nullopt;
}

}  // namespace veldrane::platform
