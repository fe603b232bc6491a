/*
 * Creates close-on-exec pipes and moves bytes through them, restarting reads and writes that a
 * signal interrupts. Failures come back as errno values or -1, and error_text turns such a number
 * into words. write_all needs SIGPIPE ignored beforehand, or a vanished reader would end the
 * process before EPIPE could be returned.
 */
#include "platform/pipe_io.hpp"

#include <fcntl.h>
#include <limits.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <mutex>
#include <system_error>
#include <vector>

namespace veldrane::platform {
namespace {

// Moves fd above the standard descriptors (a host started with a closed stdin would
// otherwise get 0 back from pipe2, and dup2 onto a child's 0 would be a no-op).
bool lift_above_standard(FileDescriptor& fd) {
  if (fd.get() > STDERR_FILENO) return true;
  int lifted = ::fcntl(fd.get(), F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
  if (lifted < 0) return false;
  fd.reset(lifted);
  return true;
}

}  // namespace

int make_pipe(Pipe& out) {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return errno;
  Pipe pipe{FileDescriptor(fds[0]), FileDescriptor(fds[1])};
  // The errno is copied into the result before pipe's destructor closes both ends, so those closes
  // cannot change it.
  if (!lift_above_standard(pipe.read_end) || !lift_above_standard(pipe.write_end)) return errno;
  out = std::move(pipe);
  return 0;
}

void ignore_broken_pipe_signal() {
  static std::once_flag once;
  std::call_once(once, [] { std::signal(SIGPIPE, SIG_IGN); });
}

int write_all(int fd, std::span<const std::string_view> parts) {
  std::vector<iovec> pending;
  pending.reserve(parts.size());
  for (std::string_view part : parts) {
    if (!part.empty()) pending.push_back({const_cast<char*>(part.data()), part.size()});
  }
  std::size_t first = 0;
  while (first < pending.size()) {
    // writev refuses more than IOV_MAX entries in one call, so longer lists go out in batches.
    int count = static_cast<int>(std::min<std::size_t>(pending.size() - first, IOV_MAX));
    ssize_t written = ::writev(fd, pending.data() + first, count);
    if (written < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    auto left = static_cast<std::size_t>(written);
    // With parts of 3 and 5 bytes and 4 written, the first is passed over, left becomes 1, and the
    // second resumes at its byte 1 with 4 to go.
    while (first < pending.size() && left >= pending[first].iov_len) {
      left -= pending[first].iov_len;
      ++first;
    }
    if (left > 0) {
      pending[first].iov_base = static_cast<char*>(pending[first].iov_base) + left;
      pending[first].iov_len -= left;
    }
  }
  return 0;
}

long read_some(int fd, std::span<char> buffer) {
  for (;;) {
    ssize_t n = ::read(fd, buffer.data(), buffer.size());
    if (n >= 0 || errno != EINTR) return static_cast<long>(n);
  }
}

std::string error_text(int error_number) {
  return std::error_code(error_number, std::generic_category()).message();
}

}  // namespace veldrane::platform
