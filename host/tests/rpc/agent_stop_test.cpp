// The stop procedure and the exit watcher's guard, against real processes.

#include "rpc/agent_stop.hpp"
#include "rpc/exit_watcher.hpp"
#include "rpc/rpc_commands.hpp"

#include "fake_agent.hpp"
#include "recording_sink.hpp"
#include "temp_dir.hpp"
#include "test_names.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>

namespace veldrane::rpc {
namespace {

using testing::RecordingSink;
namespace fs = std::filesystem;

pid_t read_pid(const fs::path& file) {
  for (int i = 0; i < 500 && !fs::exists(file); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  std::ifstream in(file);
  pid_t pid = 0;
  in >> pid;
  return pid;
}

class Stop : public ::testing::Test {
 protected:
  RecordingSink events;
  testing::TempDir dir;
  std::unique_ptr<RpcState> state;

  void spawn_agent(std::vector<std::string> steps) {
    state = std::make_unique<RpcState>(testing::discover_fake_agent(std::move(steps)));
    auto result = rpc_spawn(*state, events);
    ASSERT_TRUE(result.ok) << result.error;
  }
};

TEST_F(Stop, AgentThatEndsOnClosedInputEndsByItself) {
  const fs::path done = dir.path() / "ended-by-itself";
  spawn_agent({"drain-stdin", "touch:" + done.string(), "exit:0"});
  const pid_t pid = static_cast<pid_t>(*state->agent_pid());

  auto result = rpc_kill(*state);
  EXPECT_TRUE(result.ok);
  EXPECT_TRUE(result.value.is_null());
  // The agent got past reading its input to the end: it was not killed.
  EXPECT_TRUE(fs::exists(done));
  EXPECT_TRUE(testing::process_gone(pid));
  EXPECT_FALSE(state->agent_pid());
  EXPECT_EQ(rpc_send(*state, Json{{"line", "x"}}).error, "rpc not spawned");

  // A stopped agent is not announced: a page that spawned again meanwhile would
  // take the event for its new agent's end.
  ASSERT_TRUE(state->record().threads.wait_idle(std::chrono::seconds(10)));
  EXPECT_EQ(events.count("rpc:exit"), 0u);
}

// What the agent started goes with it, whether it stayed in the agent's process group
// or moved to a session of its own (as the stand-in agent runs its commands).
struct TreeCase {
  const char* name;
  const char* grandchild_step;
  friend void PrintTo(const TreeCase& c, std::ostream* os) { *os << c.name; }
};

class StopTree : public Stop, public ::testing::WithParamInterface<TreeCase> {};

TEST_P(StopTree, GraceThenTheWholeTreeIsKilled) {
  const fs::path grandchild_file = dir.path() / "grandchild.pid";
  spawn_agent({"ignore-term", GetParam().grandchild_step + grandchild_file.string(), "out:ready\\n", "hang"});
  ASSERT_TRUE(events.wait_for_data("rpc:event", "ready"));
  const pid_t agent = static_cast<pid_t>(*state->agent_pid());
  const pid_t grandchild = read_pid(grandchild_file);
  ASSERT_GT(grandchild, 0);
  ASSERT_FALSE(testing::process_gone(grandchild));

  EXPECT_TRUE(rpc_kill(*state).ok);
  EXPECT_TRUE(testing::process_gone(agent));
  EXPECT_TRUE(testing::wait_until_gone(grandchild)) << "grandchild " << grandchild << " survived";
  // The grandchild held the agent's output pipes; with it gone the relays end too.
  EXPECT_TRUE(state->record().threads.wait_idle(std::chrono::seconds(10)));
  EXPECT_EQ(events.count("rpc:exit"), 0u);
}

// An agent that ends by itself takes what it started with it too: nothing of it lives
// on to write into the pipes of an agent that has gone.
TEST_P(StopTree, AnAgentThatEndsLeavesNothingBehind) {
  const fs::path grandchild_file = dir.path() / "grandchild.pid";
  spawn_agent({GetParam().grandchild_step + grandchild_file.string(), "exit:6"});
  ASSERT_TRUE(events.wait_for_count("rpc:exit", 1));
  EXPECT_EQ(events.payloads_of("rpc:exit").front(), (Json{{"code", 6}}));
  const pid_t grandchild = read_pid(grandchild_file);
  ASSERT_GT(grandchild, 0);
  EXPECT_TRUE(testing::wait_until_gone(grandchild)) << "grandchild " << grandchild << " survived";
  EXPECT_TRUE(state->record().threads.wait_idle(std::chrono::seconds(10)));
}

INSTANTIATE_TEST_SUITE_P(Table, StopTree,
                         ::testing::Values(TreeCase{"in the agent's group", "grandchild:"},
                                           TreeCase{"in a session of its own", "session-grandchild:"}),
                         testing::NameOfCase());

TEST_F(Stop, DestroyingTheStateStopsTheAgent) {
  spawn_agent({"drain-stdin", "exit:0"});
  const pid_t pid = static_cast<pid_t>(*state->agent_pid());
  state.reset();
  EXPECT_TRUE(testing::process_gone(pid));
}

// The watcher of an agent that was stopped may see its end only after the page has
// started the next one. It must leave the newer agent in the record and say nothing.
TEST(ExitWatcherGuard, OlderWatcherLeavesTheNewerAgentAlone) {
  RecordingSink events;
  RpcState state(testing::discover_fake_agent({"echo"}));
  ASSERT_TRUE(rpc_spawn(state, events).ok);
  const auto newer_pid = state.agent_pid();

  auto older = platform::spawn_piped({testing::fake_agent_path(), {"exit:5"}, std::nullopt});
  ASSERT_TRUE(older.child) << older.error;
  auto older_child = std::make_shared<AgentChild>(std::move(older.child->process));

  // returns once the older agent has ended
  watch_agent_exit(state.record(), older_child, events, std::make_shared<EventSource>());

  EXPECT_TRUE(older_child->process.reaped());
  EXPECT_EQ(state.agent_pid(), newer_pid);
  EXPECT_EQ(events.count("rpc:exit"), 0u);
  ASSERT_TRUE(rpc_send(state, Json{{"line", "still here"}}).ok);
  EXPECT_TRUE(events.wait_for_data("rpc:event", "still here"));
}

TEST(ExitWatcherGuard, WatcherOfTheCurrentAgentClearsItAndAnnounces) {
  RecordingSink events;
  AgentRecord record;
  auto started = platform::spawn_piped({testing::fake_agent_path(), {"exit:2"}, std::nullopt});
  ASSERT_TRUE(started.child);
  auto child = std::make_shared<AgentChild>(std::move(started.child->process));
  record.agent = child;
  record.input = std::make_shared<AgentInput>(std::move(started.child->stdin_write));
  record.pid = static_cast<std::uint32_t>(child->process.pid());

  watch_agent_exit(record, child, events, std::make_shared<EventSource>());

  EXPECT_FALSE(record.agent);
  EXPECT_FALSE(record.input);
  EXPECT_EQ(events.payloads_of("rpc:exit"), (std::vector<Json>{Json{{"code", 2}}}));
}

TEST(ExitWatcherGuard, ReapedByTheStopProcedureFirstMeansSilence) {
  RecordingSink events;
  AgentRecord record;
  auto started = platform::spawn_piped({testing::fake_agent_path(), {"exit:0"}, std::nullopt});
  ASSERT_TRUE(started.child);
  auto child = std::make_shared<AgentChild>(std::move(started.child->process));
  child->process.wait();
  record.agent = child;

  watch_agent_exit(record, child, events, std::make_shared<EventSource>());

  EXPECT_EQ(events.count("rpc:exit"), 0u);
}

}  // namespace
}  // namespace veldrane::rpc
