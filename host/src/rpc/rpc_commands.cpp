#include "rpc/rpc_commands.hpp"

#include "platform/kept_process.hpp"
#include "platform/process.hpp"
#include "rpc/agent_stop.hpp"
#include "rpc/exit_watcher.hpp"
#include "rpc/line_relay.hpp"

#include <memory>
#include <mutex>
#include <string_view>
#include <utility>

namespace veldrane::rpc {
namespace {

// What rpc_spawn starts: the agent below its keeper, or the agent alone.
struct Started {
  platform::PipedChild piped;
  platform::FileDescriptor keeper_link;
};

std::optional<Started> start(const LaunchPlan& plan, const std::optional<std::filesystem::path>& keeper,
                             std::string& error) {
  const platform::SpawnRequest request{plan.program, plan.arguments, plan.working_dir};
  if (keeper) {
    platform::KeptSpawnResult spawned = platform::spawn_kept(request, *keeper);
    if (!spawned.child) {
      error = std::move(spawned.error);
      return std::nullopt;
    }
    return Started{std::move(spawned.child->piped), std::move(spawned.child->link)};
  }
  platform::SpawnResult spawned = platform::spawn_piped(request);
  if (!spawned.child) {
    error = std::move(spawned.error);
    return std::nullopt;
  }
  return Started{std::move(*spawned.child), {}};
}

}  // namespace

CommandResult rpc_spawn(RpcState& state, EventSink& events) {
  const std::shared_ptr<AgentRecord> record = state.shared_record();
  std::optional<Started> started;
  std::shared_ptr<AgentChild> child;
  std::shared_ptr<AgentInput> input;
  std::shared_ptr<EventSource> generation = std::make_shared<EventSource>();
  std::shared_ptr<EventSource> previous;
  {
    // Held through discovery and start, so concurrent spawns start one agent at most.
    std::lock_guard guard(record->lock);
    if (record->agent) return CommandResult::success();

    DiscoveryResult discovered = state.discover();
    if (!discovered.plan) return CommandResult::failure(std::move(discovered.error));

    std::string error;
    started = start(*discovered.plan, state.keeper(), error);
    if (!started) return CommandResult::failure(std::move(error));

    previous = std::exchange(record->generation, generation);

    const auto pid = static_cast<std::uint32_t>(started->piped.process.pid());
    child = std::make_shared<AgentChild>(std::move(started->piped.process), std::move(started->keeper_link));
    input = std::make_shared<AgentInput>(std::move(started->piped.stdin_write));
    record->agent = child;
    record->input = input;
    record->pid = pid;
  }

  // Whatever the previous agent left on its way to the page is not this one's. Still
  // on the main thread, before any event of the new agent can be delivered.
  if (previous) events.withdraw(*previous);

  EventSink* sink = &events;
  child->open_streams = 2;  // no thread of this agent runs yet
  auto relay = [&](platform::FileDescriptor stream, const RelayedStream& which) {
    record->threads.start([stream = std::make_shared<platform::FileDescriptor>(std::move(stream)), &which, sink,
                           generation, child] {
      relay_lines(std::move(*stream), which, *sink, generation);
      {
        std::lock_guard guard(child->lock);
        --child->open_streams;
      }
      child->streams_closed.notify_all();
    });
  };
  relay(std::move(started->piped.stdout_read), kAgentStdout);
  relay(std::move(started->piped.stderr_read), kAgentStderr);
  record->threads.start([record, input] { input->run_writer(record->lock); });
  record->threads.start([record, child, sink, generation] { watch_agent_exit(*record, child, *sink, generation); });
  return CommandResult::success();
}

CommandResult rpc_send(RpcState& state, const Json& args) {
  const auto* line = args.is_object() && args.contains("line") ? &args.at("line") : nullptr;
  if (line == nullptr || !line->is_string()) {
    return CommandResult::failure("rpc_send: the argument \"line\" must be a string");
  }
  AgentRecord& record = state.record();
  // Held while the line is queued or written (never waiting for the agent), so two
  // lines never interleave on the pipe.
  std::lock_guard guard(record.lock);
  if (!record.agent) return CommandResult::failure("rpc not spawned");
  if (auto error = record.input->send(line->get_ref<const std::string&>())) {
    return CommandResult::failure(std::move(*error));
  }
  return CommandResult::success();
}

CommandResult rpc_kill(RpcState& state) {
  stop_agent(state.record());
  return CommandResult::success();
}

}  // namespace veldrane::rpc
