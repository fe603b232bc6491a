// veldrane-agent-keeper: starts the agent for the host and stays its parent, as a
// child subreaper, so that everything the agent starts stays below it, even in
// sessions of their own. When the agent ends, or the host closes the link (the
// stop procedure, or the host's own end), the keeper ends every process left below
// it and then ends itself with the agent's exit code. See keeper_protocol.hpp.

#include "keeper/descendants.hpp"
#include "keeper/keeper_protocol.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/signalfd.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

using namespace veldrane::keeper;

[[noreturn]] void fail(const char* why) {
  std::fprintf(stderr, "%s: %s\n", kKeeperProgramName.data(), why);
  std::_Exit(kKeeperFailureCode);
}

void tell_host(std::string_view word, long value) {
  const std::string line = std::string(word) + " " + std::to_string(value) + "\n";
  // MSG_NOSIGNAL: a host that is already gone must not end the keeper by SIGPIPE.
  (void)::send(kKeeperLinkFd, line.data(), line.size(), MSG_NOSIGNAL);
}

// The agent's code as the host reports it for any process.
int exit_code_of(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return kKeeperFailureCode;
}

// Runs in the forked child: the agent's program, or its errno on `report`.
[[noreturn]] void exec_agent(char** argv, int report) {
  ::setpgid(0, 0);  // the agent leads a group of its own, as when the host starts it directly
  sigset_t none;
  sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
  ::execvp(argv[0], argv);
  const int error = errno;
  const ssize_t ignored = ::write(report, &error, sizeof error);
  (void)ignored;
  ::_exit(127);
}

// Starts the agent; its pid, or -errno when its program could not be run.
pid_t start_agent(char** argv) {
  int report[2];
  if (::pipe2(report, O_CLOEXEC) != 0) return -errno;
  const pid_t agent = ::fork();
  if (agent < 0) {
    const int error = errno;
    ::close(report[0]);
    ::close(report[1]);
    return -error;
  }
  if (agent == 0) exec_agent(argv, report[1]);
  ::close(report[1]);
  // A successful exec closes the child's end: nothing to read means it runs.
  int error = 0;
  ssize_t n;
  do {
    n = ::read(report[0], &error, sizeof error);
  } while (n < 0 && errno == EINTR);
  ::close(report[0]);
  if (n == static_cast<ssize_t>(sizeof error)) {
    int status;
    while (::waitpid(agent, &status, 0) < 0 && errno == EINTR) {
    }
    return -error;
  }
  return agent;
}

// The link reads an end of file (or fails) once the host has let go of it.
bool host_let_go() {
  char byte;
  const ssize_t n = ::recv(kKeeperLinkFd, &byte, 1, MSG_DONTWAIT);
  if (n > 0) return false;  // the host says nothing; ignored
  return n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3 || std::strcmp(argv[1], "--") != 0) fail("usage: veldrane-agent-keeper -- PROGRAM [ARGUMENT...]");
  if (::fcntl(kKeeperLinkFd, F_SETFD, FD_CLOEXEC) != 0) fail("no link to the host on descriptor 3");
  if (::prctl(PR_SET_CHILD_SUBREAPER, 1) != 0) fail("cannot become a child subreaper");

  // Signals are read from a descriptor, so the wait below sees them and the link at once.
  sigset_t handled;
  sigemptyset(&handled);
  for (int signal : {SIGCHLD, SIGTERM, SIGINT, SIGHUP}) sigaddset(&handled, signal);
  ::sigprocmask(SIG_BLOCK, &handled, nullptr);
  const int signals = ::signalfd(-1, &handled, SFD_CLOEXEC | SFD_NONBLOCK);
  if (signals < 0) fail("cannot read signals");

  const pid_t agent = start_agent(argv + 2);
  if (agent < 0) {
    tell_host(kFailedWord, -agent);
    return 127;
  }
  tell_host(kStartedWord, agent);

  // The agent alone holds its streams now: when it and what it started close them,
  // the host reads their end.
  if (const int null = ::open("/dev/null", O_RDWR | O_CLOEXEC); null >= 0) {
    for (int fd = 0; fd <= 2; ++fd) ::dup2(null, fd);
    ::close(null);
  }

  int agent_status = 0;
  bool agent_ended = false;
  auto note = [&](const Reaped& r) {
    if (r.pid != agent) return;
    agent_status = r.status;
    agent_ended = true;
  };

  bool stop = false;
  while (!agent_ended && !stop) {
    pollfd waits[2] = {{signals, POLLIN, 0}, {kKeeperLinkFd, POLLIN, 0}};
    if (::poll(waits, 2, -1) < 0 && errno != EINTR) break;
    signalfd_siginfo info;
    while (::read(signals, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) {
      if (info.ssi_signo != SIGCHLD) stop = true;
    }
    if (waits[1].revents != 0 && host_let_go()) stop = true;
    for (const Reaped& r : reap_children(/*wait=*/false)) note(r);
  }

  // Whatever is left below the keeper, the agent included when it still runs, ends now.
  end_all_children(::getpid(), note);
  return agent_ended ? exit_code_of(agent_status) : kKeeperFailureCode;
}
