/*
 * Finds a process's children by scanning /proc and comparing the parent id in each stat text,
 * sends them SIGKILL, and collects exit statuses with waitpid. Killing and reaping are separate
 * steps. A killed child stays listed as a zombie until reap_children takes it, so a loop on
 * kill_children_once must reap between rounds or it would keep returning true.
 */
#include "keeper/descendants.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace veldrane::keeper {

pid_t parent_from_stat(const char* stat_text) {
  // "pid (comm) state ppid ...": the name ends at the last ')'.
  const char* close = std::strrchr(stat_text, ')');
  // In "7 (a) b) S 1 0", close is the second ')', close[2] is S and close + 4 points at the 1. The
  // tests run left to right, so a short text stops at its NUL before anything beyond it is read.
  if (close == nullptr || close[1] != ' ' || close[2] == '\0' || close[3] != ' ') return -1;
  char* end = nullptr;
  const long ppid = std::strtol(close + 4, &end, 10);
  if (end == close + 4 || *end != ' ') return -1;
  return static_cast<pid_t>(ppid);
}

std::vector<pid_t> children_of(pid_t parent) {
  std::vector<pid_t> found;
  DIR* proc = ::opendir("/proc");
  if (proc == nullptr) return found;
  while (dirent* entry = ::readdir(proc)) {
    char* end = nullptr;
    const long pid = std::strtol(entry->d_name, &end, 10);
    if (end == entry->d_name || *end != '\0' || pid <= 0) continue;
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%ld/stat", pid);
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) continue;  // ended meanwhile
    char text[1024];
    const ssize_t n = ::read(fd, text, sizeof text - 1);
    ::close(fd);
    if (n <= 0) continue;
    text[n] = '\0';
    if (parent_from_stat(text) == parent) found.push_back(static_cast<pid_t>(pid));
  }
  ::closedir(proc);
  return found;
}

bool kill_children_once(pid_t self) {
  const std::vector<pid_t> children = children_of(self);
  for (pid_t child : children) ::kill(child, SIGKILL);
  return !children.empty();
}

std::vector<Reaped> reap_children(bool wait) {
  std::vector<Reaped> reaped;
  int options = wait ? 0 : WNOHANG;
  for (;;) {
    int status = 0;
    const pid_t pid = ::waitpid(-1, &status, options);
    if (pid > 0) {
      reaped.push_back({pid, status});
      options = WNOHANG;  // one was waited for; take the rest that are ready
      continue;
    }
    if (pid < 0 && errno == EINTR) continue;
    return reaped;  // 0: the others still run; ECHILD: no child left
  }
}

}  // namespace veldrane::keeper
