#pragma once
// The agent record (one per host) and the agent child record it shares with the
// agent's exit watcher and with the stop procedure.
//
// Lock rule: no code path holds AgentRecord::lock and AgentChild::lock at once.

#include "platform/file_descriptor.hpp"
#include "platform/process.hpp"
#include "rpc/agent_input.hpp"
#include "shell/host_api.hpp"

#include <sys/types.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace veldrane::rpc {

struct AgentChild {
  explicit AgentChild(platform::ChildProcess started, platform::FileDescriptor keeper_link = {})
      : process(std::move(started)), keeper_link(std::move(keeper_link)) {}

  std::mutex lock;
  // Signalled when the process is reaped, so a sleeping exit watcher ends at once.
  std::condition_variable reaped_signal;
  // Guarded by `lock`. process.reaped() is the record's state: running or reaped.
  // With a keeper, the process is the keeper's, which ends with the agent.
  platform::ChildProcess process;
  // Guarded by `lock`. Closing it asks the keeper to end the agent and all it started;
  // empty when the agent was started without a keeper.
  platform::FileDescriptor keeper_link;
  // Guarded by `lock`: the agent's output streams still being relayed, signalled by
  // `streams_closed`. Its end is announced after them, so the page sees an agent's
  // last lines before its exit.
  int open_streams = 0;
  std::condition_variable streams_closed;
};

// Counts the agent threads still running so the owner can outwait them: they use the
// event sink, which must outlive them.
class AgentThreads {
 public:
  // Starts fn on a detached thread. Failing to start a thread ends the host: an agent
  // whose output nobody reads would stall.
  void start(std::function<void()> fn) noexcept;
  // True when every started thread has returned within `bound`.
  bool wait_idle(std::chrono::milliseconds bound);

 private:
  // Shared with the threads, which may outlive this object.
  struct Count {
    std::mutex lock;
    std::condition_variable idle;
    int running = 0;
  };
  std::shared_ptr<Count> count_ = std::make_shared<Count>();
};

struct AgentRecord {
  // The part that leaves the record when the agent is stopped or seen to end.
  struct Taken {
    std::shared_ptr<AgentChild> agent;
    std::shared_ptr<AgentInput> input;
    std::uint32_t pid = 0;
  };

  std::mutex lock;
  // Guarded by `lock`; input is present exactly while agent is, and its pipe is
  // closed by its writer once it leaves the record.
  std::shared_ptr<AgentChild> agent;
  std::shared_ptr<AgentInput> input;
  std::uint32_t pid = 0;
  // Guarded by `lock`. The events of the latest agent started, which stay wanted
  // until a newer agent starts (also after this one has ended: its last lines may
  // still be on their way).
  std::shared_ptr<EventSource> generation;

  AgentThreads threads;

  // Takes the agent out, whichever it is; its input is written until
  // `input_deadline` and then closed. Call with `lock` held.
  Taken take_locked(std::chrono::steady_clock::time_point input_deadline);
  // Takes the agent out only if it is still `expected`: the watcher of an agent that
  // was already stopped must not remove a newer one. Locks `lock` itself. The
  // agent has ended, so its input is closed at once.
  std::optional<Taken> take_if_current(const std::shared_ptr<AgentChild>& expected);
  std::optional<std::uint32_t> current_pid();
};

}  // namespace veldrane::rpc
