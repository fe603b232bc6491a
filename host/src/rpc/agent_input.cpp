#include "rpc/agent_input.hpp"

#include "platform/pipe_io.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace veldrane::rpc {
namespace {

bool would_block(int error) { return error == EAGAIN || error == EWOULDBLOCK; }

// Waits at most `bound` for room in the pipe (or its reader's end).
void wait_writable(int fd, std::chrono::milliseconds bound) {
  pollfd wait{fd, POLLOUT, 0};
  (void)::poll(&wait, 1, static_cast<int>(std::max<long>(bound.count(), 0)));
}

}  // namespace

AgentInput::AgentInput(platform::FileDescriptor pipe) : pipe_(std::move(pipe)) {
  // Only the host's end: the agent's own end of the pipe keeps blocking reads.
  const int flags = ::fcntl(pipe_.get(), F_GETFL);
  if (flags >= 0) ::fcntl(pipe_.get(), F_SETFL, flags | O_NONBLOCK);
}

std::optional<std::string> AgentInput::send(std::string_view line) {
  if (error_ != 0) return "write: " + platform::error_text(error_);
  if (closing_ || !pipe_) return "write: " + platform::error_text(EPIPE);
  std::size_t written = 0;
  if (queued_.empty()) {
    // The usual case: the agent keeps up, and the line goes out now in one call.
    iovec parts[2] = {{const_cast<char*>(line.data()), line.size()}, {const_cast<char*>("\n"), 1}};
    for (;;) {
      const ssize_t n = ::writev(pipe_.get(), parts, 2);
      if (n >= 0) {
        written = static_cast<std::size_t>(n);
        break;
      }
      if (errno == EINTR) continue;
      if (would_block(errno)) break;
      error_ = errno;
      return "write: " + platform::error_text(error_);
    }
    if (written == line.size() + 1) return std::nullopt;
  } else if (queued_bytes_ + line.size() + 1 > kInputQueueLimit) {
    return std::string(kAgentNotReading);
  }
  // A line that went out in part waits with the rest of it only.
  std::string rest;
  if (written < line.size()) rest.assign(line.substr(written));
  rest += '\n';
  queued_bytes_ += rest.size();
  queued_.push_back(std::move(rest));
  changed_.notify_all();
  return std::nullopt;
}

void AgentInput::close_after(Clock::time_point deadline) {
  closing_ = true;
  deadline_ = deadline;
  changed_.notify_all();
}

void AgentInput::run_writer(std::mutex& lock) {
  std::unique_lock guard(lock);
  for (;;) {
    changed_.wait(guard, [this] { return !queued_.empty() || closing_; });
    if (queued_.empty() || (closing_ && Clock::now() >= deadline_)) break;
    // Only this thread removes lines, so the front stays put while the lock is free.
    std::string_view rest(queued_.front());
    rest.remove_prefix(front_written_);
    const int fd = pipe_.get();
    const auto slice = closing_ ? std::min(kInputWaitSlice, std::chrono::duration_cast<std::chrono::milliseconds>(
                                                                deadline_ - Clock::now()))
                                : kInputWaitSlice;
    guard.unlock();
    wait_writable(fd, slice);
    ssize_t n = ::write(fd, rest.data(), rest.size());
    const int error = n < 0 ? errno : 0;
    guard.lock();
    if (n < 0) {
      if (error == EINTR || would_block(error)) continue;
      error_ = error;
      break;
    }
    front_written_ += static_cast<std::size_t>(n);
    queued_bytes_ -= static_cast<std::size_t>(n);
    if (front_written_ == queued_.front().size()) {
      queued_.pop_front();
      front_written_ = 0;
    }
  }
  // Closed or broken: nothing more reaches the agent, and the agent reads the end.
  queued_.clear();
  queued_bytes_ = 0;
  front_written_ = 0;
  pipe_.reset();
}

}  // namespace veldrane::rpc
