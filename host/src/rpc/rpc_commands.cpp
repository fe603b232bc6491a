#include "rpc/rpc_commands.hpp"

#include "platform/pipe_io.hpp"
#include "platform/process.hpp"
#include "rpc/agent_stop.hpp"
#include "rpc/exit_watcher.hpp"
#include "rpc/line_relay.hpp"

#include <array>
#include <memory>
#include <mutex>
#include <string_view>

namespace veldrane::rpc {

CommandResult rpc_spawn(RpcState& state, EventSink& events) {
  const std::shared_ptr<AgentRecord> record = state.shared_record();
  platform::PipedChild started;
  std::shared_ptr<AgentChild> child;
  {
    // Held through discovery and start, so concurrent spawns start one agent at most.
    std::lock_guard guard(record->lock);
    if (record->agent) return CommandResult::success();

    DiscoveryResult discovered = state.discover();
    if (!discovered.plan) return CommandResult::failure(std::move(discovered.error));
    LaunchPlan& plan = *discovered.plan;

    platform::SpawnResult spawned = platform::spawn_piped(
        {std::move(plan.program), std::move(plan.arguments), std::move(plan.working_dir)});
    if (!spawned.child) return CommandResult::failure(std::move(spawned.error));
    started = std::move(*spawned.child);

    const auto pid = static_cast<std::uint32_t>(started.process.pid());
    child = std::make_shared<AgentChild>(std::move(started.process));
    record->agent = child;
    record->stdin_pipe = std::move(started.stdin_write);
    record->pid = pid;
  }

  EventSink* sink = &events;
  record->threads.start([stream = std::make_shared<platform::FileDescriptor>(std::move(started.stdout_read)), sink] {
    relay_lines(std::move(*stream), "rpc:event", *sink);
  });
  record->threads.start([stream = std::make_shared<platform::FileDescriptor>(std::move(started.stderr_read)), sink] {
    relay_lines(std::move(*stream), "rpc:stderr", *sink);
  });
  record->threads.start([record, child, sink] { watch_agent_exit(*record, child, *sink); });
  return CommandResult::success();
}

CommandResult rpc_send(RpcState& state, const Json& args) {
  const auto* line = args.is_object() && args.contains("line") ? &args.at("line") : nullptr;
  if (line == nullptr || !line->is_string()) {
    return CommandResult::failure("rpc_send: the argument \"line\" must be a string");
  }
  const std::string& text = line->get_ref<const std::string&>();

  AgentRecord& record = state.record();
  // Held while writing, so two lines never interleave on the pipe.
  std::lock_guard guard(record.lock);
  if (!record.agent) return CommandResult::failure("rpc not spawned");
  const std::array<std::string_view, 2> parts{text, "\n"};
  if (int error = platform::write_all(record.stdin_pipe.get(), parts)) {
    return CommandResult::failure("write: " + platform::error_text(error));
  }
  return CommandResult::success();
}

CommandResult rpc_kill(RpcState& state) {
  stop_agent(state.record());
  return CommandResult::success();
}

}  // namespace veldrane::rpc
