#pragma once
// The agent's standard input. Lines wait in a bounded queue and a writer thread of
// the agent's own hands them to the pipe, so neither the main thread nor the stop
// procedure ever waits for an agent that does not read.
//
// Guarded by the agent record's lock: every member function but the writer's loop
// expects that lock held; the loop takes it itself.

#include "platform/file_descriptor.hpp"

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace veldrane::rpc {

// Bytes the agent may leave unread (beyond what its pipe holds) before sending fails.
inline constexpr std::size_t kInputQueueLimit = 8 << 20;
// How often a writer waiting for room in the pipe looks at the clock.
inline constexpr std::chrono::milliseconds kInputWaitSlice{100};

inline constexpr std::string_view kAgentNotReading = "write: the agent is not reading its input";

class AgentInput {
 public:
  using Clock = std::chrono::steady_clock;

  // Takes the host's end of the agent's standard-input pipe (made non-blocking).
  explicit AgentInput(platform::FileDescriptor pipe);

  // Queues `line` and a line feed, or writes them at once when nothing waits and the
  // pipe has room. Never blocks. The error text when the line cannot be taken: a
  // full queue, or a write that failed before (the agent has gone).
  std::optional<std::string> send(std::string_view line);

  // No more lines: what waits is still written until `deadline`, then the pipe is
  // closed, so the agent reads the end of its input.
  void close_after(Clock::time_point deadline);

  std::size_t queued_bytes() const { return queued_bytes_; }

  // The writer thread's loop, until the input is closed or a write fails. `lock` is
  // the agent record's lock.
  void run_writer(std::mutex& lock);

 private:
  platform::FileDescriptor pipe_;
  std::deque<std::string> queued_;  // references stay valid while lines are appended
  std::size_t front_written_ = 0;
  std::size_t queued_bytes_ = 0;
  bool closing_ = false;
  Clock::time_point deadline_;
  int error_ = 0;  // errno of the failed write; the pipe is of no use after it
  std::condition_variable changed_;
};

}  // namespace veldrane::rpc
