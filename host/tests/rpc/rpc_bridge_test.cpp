// The agent bridge end to end: rpc_spawn / rpc_send / rpc_kill against real child
// processes (the scripted stand-in agent), with the events a page would receive.

#include "rpc/line_relay.hpp"
#include "rpc/rpc_commands.hpp"

#include "fake_agent.hpp"
#include "recording_sink.hpp"
#include "resident_memory.hpp"
#include "test_names.hpp"

#include <gtest/gtest.h>

#include <signal.h>

#include <atomic>
#include <cstdio>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace veldrane::rpc {
namespace {

using testing::RecordingSink;
using Strings = std::vector<std::string>;

constexpr std::chrono::seconds kDrain{20};

// Runs one RpcState against one sink. `state` is null until use, use_agent or spawn_agent has run,
// so one of them must come before send or any look at the record.
class Bridge : public ::testing::Test {
 protected:
  // Declared first, so it outlives the state whose threads report to it.
  RecordingSink events;
  std::unique_ptr<RpcState> state;

  // A second call replaces the state: the new one is built first, then the old one is destroyed
  // while `events` still exists.
  void use(RpcState::Discover discover) { state = std::make_unique<RpcState>(std::move(discover)); }
  void use_agent(Strings steps) { use(testing::discover_fake_agent(std::move(steps))); }

  // A failed ASSERT here returns only from this helper; the test body goes on after it.
  void spawn_agent(Strings steps) {
    use_agent(std::move(steps));
    auto result = rpc_spawn(*state, events);
    ASSERT_TRUE(result.ok) << result.error;
    ASSERT_TRUE(result.value.is_null());
  }

  CommandResult send(const std::string& line) { return rpc_send(*state, Json{{"line", line}}); }

  // Every event of the agent has been delivered once its threads have ended.
  void wait_until_agent_done() {
    // The exit event alone is not enough to compare the recorded lines: the threads that deliver
    // them are waited for separately, with kDrain as the limit.
    ASSERT_TRUE(events.wait_for_count("rpc:exit", 1));
    ASSERT_TRUE(state->record().threads.wait_idle(kDrain));
  }

  // Reads the first exit event, so in a test that starts two agents it keeps giving the first
  // one's code. Empty when no exit has been recorded.
  std::optional<int> exit_code() {
    auto exits = events.payloads_of("rpc:exit");
    if (exits.empty()) return std::nullopt;
    return exits.front().at("code").get<int>();
  }

  // Adds a check to each test of the fixture: one event whose payload is not valid JSON fails it,
  // even if the test never looks at that event.
  void TearDown() override { EXPECT_EQ(events.malformed_payloads(), 0u); }
};

// Framing: both streams cut lines the same way.
struct FramingCase {
  const char* name;
  // Escaped twice: the C++ literal "\\r" is a backslash and an r, which the agent turns into the
  // one byte 0x0D.
  std::string written;  // in the fake agent's escapes
  Strings lines;        // real bytes
  friend void PrintTo(const FramingCase& c, std::ostream* os) { *os << c.name; }
};

// The bool selects the stream, true for standard error, so the four cases become eight tests.
class Framing : public Bridge, public ::testing::WithParamInterface<std::tuple<FramingCase, bool>> {};

TEST_P(Framing, LinesArriveAsWritten) {
  const auto& [c, on_stderr] = GetParam();
  const char* event = on_stderr ? "rpc:stderr" : "rpc:event";
  spawn_agent({std::string(on_stderr ? "err:" : "out:") + c.written, "exit:0"});
  wait_until_agent_done();
  EXPECT_EQ(events.data_of(event), c.lines) << c.name;
  EXPECT_EQ(exit_code(), 0);
}

// A line feed ends a line and takes one carriage return before it along, so x CR CR LF gives
// "x\r". Bytes left at the end of the stream still form a line, but an empty stream gives no event
// at all. In the JSON case eight backslashes in the source are four in the step, and the agent
// writes two, which is what the expected text holds.
INSTANTIATE_TEST_SUITE_P(
    Table, Framing,
    ::testing::Combine(
        ::testing::Values(
            FramingCase{"crlf, lone lf, tail without lf", "abc\\r\\n\\ntail", {"abc", "", "tail"}},
            FramingCase{"two carriage returns keep one", "x\\r\\r\\n", {"x\r"}},
            FramingCase{"json with escapes and unicode", "{\"t\":\"a\\\\\\\\b\\x01 \\xc3\\xa9 \\xf0\\x9f\\x98\\x80\"}\\n",
                        {"{\"t\":\"a\\\\b\x01 \xc3\xa9 \xf0\x9f\x98\x80\"}"}},
            FramingCase{"nothing written", "", {}}),
        ::testing::Bool()),
    [](const auto& info) {
      // The suffix keeps the names apart, since each case occurs once per stream and test names
      // must be unique.
      return testing::case_name(std::get<0>(info.param).name) + (std::get<1>(info.param) ? "_stderr" : "_stdout");
    });

// A line that is not UTF-8 (here a Latin-1 "é") is reported by its length, never its
// bytes, and the stream goes on: the agent's later writes still arrive, and it is not
// ended by a broken pipe.
class InvalidUtf8 : public Bridge, public ::testing::WithParamInterface<bool> {};

TEST_P(InvalidUtf8, IsReportedAndTheStreamGoesOn) {
  const bool on_stderr = GetParam();
  const std::string prefix = on_stderr ? "err:" : "out:";
  // "caf" and the byte 0xE9 make the 4 bytes named in the notice. The pause separates the later
  // write from the bad line, so a reader that had closed its end by then would make that write
  // fail and change the exit code.
  spawn_agent({prefix + "ok\\ncaf\\xe9\\n", "sleep:200", prefix + "later\\n", "out:other stream\\n", "exit:0"});
  wait_until_agent_done();

  const RelayedStream& bad = on_stderr ? kAgentStderr : kAgentStdout;
  const std::string notice = dropped_line_notice(bad, 4, "not valid UTF-8");
  // Spells the text out once, so a change of wording in dropped_line_notice shows here; the checks
  // below only compare with its result.
  EXPECT_EQ(notice, std::string("[veldrane] dropped a line of 4 bytes from the agent's ") +
                        (on_stderr ? "standard error" : "standard output") + ": not valid UTF-8");
  // The notice goes out as rpc:stderr whichever stream was bad. For standard error it therefore
  // sits in place between the good lines; for standard output it is the only rpc:stderr event.
  if (on_stderr) {
    EXPECT_EQ(events.data_of("rpc:stderr"), (Strings{"ok", notice, "later"}));
    EXPECT_EQ(events.data_of("rpc:event"), Strings{"other stream"});
  } else {
    EXPECT_EQ(events.data_of("rpc:event"), (Strings{"ok", "later", "other stream"}));
    EXPECT_EQ(events.data_of("rpc:stderr"), Strings{notice});
  }
  EXPECT_EQ(exit_code(), 0) << "the agent's write after the bad line failed";
}

INSTANTIATE_TEST_SUITE_P(BothStreams, InvalidUtf8, ::testing::Bool(),
                         [](const auto& info) { return std::string(info.param ? "stderr" : "stdout"); });

TEST_F(Bridge, ExitCodeThenAFreshAgent) {
  std::atomic<int> spawned{0};
  use([&] {
    // Counts discoveries: the first plan exits with 3, the second echoes. The count of 2 below
    // shows that a new spawn discovers again instead of reusing the earlier plan.
    const int n = spawned++;
    return DiscoveryResult::found(testing::fake_agent_plan(n == 0 ? Strings{"exit:3"} : Strings{"echo"}));
  });
  ASSERT_TRUE(rpc_spawn(*state, events).ok);
  ASSERT_TRUE(events.wait_for_count("rpc:exit", 1));
  EXPECT_EQ(exit_code(), 3);
  // The record is cleared before the event goes out.
  EXPECT_FALSE(state->agent_pid());
  EXPECT_EQ(send("late").error, "rpc not spawned");

  ASSERT_TRUE(rpc_spawn(*state, events).ok);
  EXPECT_EQ(spawned, 2);
  ASSERT_TRUE(send("hello again").ok);
  EXPECT_TRUE(events.wait_for_data("rpc:event", "hello again"));
}

TEST_F(Bridge, SpawnWhileRunningStartsNothing) {
  std::atomic<int> discovered{0};
  use([&] {
    ++discovered;
    return DiscoveryResult::found(testing::fake_agent_plan({"echo"}));
  });
  // Concurrent calls too: the record lock spans discovery and start.
  std::vector<std::thread> callers;
  for (int i = 0; i < 4; ++i) {
    callers.emplace_back([&] { EXPECT_TRUE(rpc_spawn(*state, events).ok); });
  }
  // Joined before the pid is read, so the four callers have finished and a fifth call must find
  // the same agent.
  for (auto& t : callers) t.join();
  const auto pid = state->agent_pid();
  auto again = rpc_spawn(*state, events);
  EXPECT_TRUE(again.ok);
  EXPECT_TRUE(again.value.is_null());
  EXPECT_EQ(discovered, 1);
  EXPECT_EQ(state->agent_pid(), pid);
}

TEST_F(Bridge, SendDeliversLinesInOrderUnchanged) {
  spawn_agent({"echo"});
  // The empty line must come back as an event of its own. The 200,000 byte line is larger than the
  // 64 KiB a Linux pipe holds by default, so it cannot cross in one piece.
  const Strings lines = {"{\"type\":\"user_input\",\"tabId\":\"t1\",\"text\":\"h\xC3\xA9\"}", "", "second",
                         std::string(200'000, 'z')};
  for (const auto& line : lines) ASSERT_TRUE(send(line).ok);
  ASSERT_TRUE(events.wait_for_count("rpc:event", lines.size()));
  EXPECT_EQ(events.data_of("rpc:event"), lines);
}

TEST_F(Bridge, SendWithoutAStringLineWritesNothing) {
  spawn_agent({"echo"});
  for (const Json& args : {Json(nullptr), Json::object(), Json{{"line", 5}}, Json{{"line", nullptr}},
                           Json::array({"x"}), Json{{"text", "x"}}}) {
    auto result = rpc_send(*state, args);
    EXPECT_FALSE(result.ok) << args.dump();
    EXPECT_EQ(result.error, "rpc_send: the argument \"line\" must be a string");
  }
  // Shows that the refused calls wrote nothing: the agent echoes in order, so a stray line would
  // have come back before this one.
  ASSERT_TRUE(send("only this").ok);
  ASSERT_TRUE(events.wait_for_count("rpc:event", 1));
  EXPECT_EQ(events.data_of("rpc:event"), Strings{"only this"});
}

TEST_F(Bridge, SendBeforeSpawn) {
  use_agent({"echo"});
  EXPECT_EQ(send("x").error, "rpc not spawned");
}

TEST_F(Bridge, WriteFailureLeavesTheRecordAlone) {
  // Standard input is closed before "ready" is written, so once that event is here the send must
  // hit a pipe without a reader. The sleep keeps the process alive while its pid is compared.
  spawn_agent({"close-stdin", "out:ready\\n", "sleep:1500", "exit:0"});
  ASSERT_TRUE(events.wait_for_data("rpc:event", "ready"));
  const auto pid = state->agent_pid();
  EXPECT_EQ(send("nobody reads this").error, "write: Broken pipe");
  EXPECT_EQ(state->agent_pid(), pid) << "the exit watcher clears the record, not rpc_send";
  wait_until_agent_done();
  EXPECT_EQ(send("x").error, "rpc not spawned");
}

TEST_F(Bridge, FailedSpawnsLeaveTheRecordEmpty) {
  struct Case {
    DiscoveryResult discovered;
    std::string error;
  } cases[] = {
      {DiscoveryResult::failed("VELDRANE_CLI is empty"), "VELDRANE_CLI is empty"},
      {DiscoveryResult::found({"/nonexistent/veldrane-agent", {"desktop"}, std::nullopt}),
       "spawn: No such file or directory"},
      {DiscoveryResult::found({testing::fake_agent_path(), {}, "/nonexistent/folder"}),
       "spawn: No such file or directory"},
  };
  for (const auto& c : cases) {
    // The lambda refers to `c`, so discovery must happen within this pass of the loop. Each pass
    // also gets a fresh state, which keeps one failure from hiding the next.
    use([&] { return c.discovered; });
    auto result = rpc_spawn(*state, events);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.error, c.error);
    EXPECT_FALSE(state->agent_pid());
    EXPECT_EQ(send("x").error, "rpc not spawned");
  }
}

TEST_F(Bridge, KillWithoutAgentIsNull) {
  use_agent({"echo"});
  auto result = rpc_kill(*state);
  EXPECT_TRUE(result.ok);
  EXPECT_TRUE(result.value.is_null());
}

// An exception from the sink is a failed broadcast: ignored, the stream goes on.
class FlakySink : public RecordingSink {
 public:
  void emit(std::string_view event, std::string payload_json) override {
    // The name is compared first, so only an rpc:event uses up the one failure. The exchange is
    // atomic because events may come from more than one thread.
    if (event == "rpc:event" && !failed_.exchange(true)) throw std::runtime_error("page gone");
    RecordingSink::emit(event, std::move(payload_json));
  }

 private:
  std::atomic<bool> failed_{false};
};

TEST(BridgeBroadcast, FailureIsIgnored) {
  // Declared before the state, as in the fixture, so that it is destroyed after it.
  FlakySink sink;
  RpcState state(testing::discover_fake_agent({"out:lost\\nkept\\n", "exit:4"}));
  ASSERT_TRUE(rpc_spawn(state, sink).ok);
  ASSERT_TRUE(sink.wait_for_count("rpc:exit", 1));
  ASSERT_TRUE(state.record().threads.wait_idle(kDrain));
  EXPECT_EQ(sink.data_of("rpc:event"), Strings{"kept"});
}

TEST_F(Bridge, SixteenMebibyteLineArrivesWhole) {
  // 16,777,216 bytes, exactly the length above which a line is dropped, so this is the longest
  // line that must still be delivered.
  constexpr std::size_t kSize = 16 * 1024 * 1024;
  spawn_agent({"huge:" + std::to_string(kSize), "exit:0"});
  wait_until_agent_done();
  auto lines = events.data_of("rpc:event");
  ASSERT_EQ(lines.size(), 1u);
  ASSERT_EQ(lines[0].size(), kSize);
  // Samples every 4093rd byte of the repeating alphabet. 4093 leaves 11 when divided by 26, so the
  // samples run through all the letters (a, l, w, ...) and a shifted or missing block is likely to
  // show.
  for (std::size_t i = 0; i < kSize; i += 4093) ASSERT_EQ(lines[0][i], static_cast<char>('a' + i % 26)) << i;
}

TEST_F(Bridge, HundredThousandLinesCompleteAndInOrder) {
  constexpr int kLines = 100'000;
  spawn_agent({"lines:" + std::to_string(kLines) + ":200", "exit:0"});
  wait_until_agent_done();
  auto lines = events.data_of("rpc:event");
  ASSERT_EQ(lines.size(), static_cast<std::size_t>(kLines));
  for (int i = 0; i < kLines; ++i) {
    char head[16];
    // Each line starts with its index in eight digits and a colon, "00000042:" for 42, so a lost,
    // doubled or swapped line fails at its own position.
    std::snprintf(head, sizeof head, "%08d:", i);
    ASSERT_EQ(lines[i].substr(0, 9), head) << i;
    ASSERT_EQ(lines[i].size(), 200u) << i;
  }
}

// One line of 256 MiB: reported by its length without ever being held whole, the
// lines around it delivered, and the host's memory stays far below the line's size.
TEST_F(Bridge, AnOverlongLineIsReportedAndCostsNoMemory) {
  constexpr std::size_t kSize = 256u << 20;
  // Must precede the run: the peak covers the whole process, and earlier tests with large lines
  // would otherwise count as growth.
  testing::reset_peak_resident();
  const std::size_t before = testing::resident_mib();
  spawn_agent({"out:first\\n", "huge:" + std::to_string(kSize), "out:after\\n", "exit:0"});
  wait_until_agent_done();
  const std::size_t growth = testing::peak_resident_mib() - before;
  std::printf("[ memory   ] a %zu MiB line: the host's resident memory grew by %zu MiB at most\n", kSize >> 20, growth);

  EXPECT_EQ(events.data_of("rpc:event"), (Strings{"first", "after"}));
  EXPECT_EQ(events.data_of("rpc:stderr"),
            Strings{dropped_line_notice(kAgentStdout, kSize, "longer than 16777216 bytes")});
  EXPECT_EQ(exit_code(), 0);
  // 64 MiB is four times the longest line that is delivered, yet only a quarter of this one, so
  // holding the line whole would fail.
  EXPECT_LT(growth, 64u) << "MiB";
}

// An agent that never reads its input: sending never blocks the caller (the main
// thread in the app), a full queue is refused with a clear error, and the stop ends
// the agent as usual.
TEST_F(Bridge, AnAgentThatDoesNotReadHoldsUpNeitherSendsNorTheStop) {
  spawn_agent({"out:ready\\n", "hang"});
  ASSERT_TRUE(events.wait_for_data("rpc:event", "ready"));
  // Taken now because the stop clears the record, and the pid is still needed afterwards to check
  // that the process is gone.
  const pid_t pid = static_cast<pid_t>(*state->agent_pid());
  const std::string mebibyte(1 << 20, 'x');

  // Sends 32 MiB in total on another thread, so that a blocked send shows as a timeout here and
  // not as a test that hangs.
  auto sent = std::async(std::launch::async, [&] {
    Strings errors;
    for (int i = 0; i < 32; ++i) errors.push_back(send(mebibyte).error);
    return errors;
  });
  // The kill is needed before leaving: the destructor of a future from std::async waits for its
  // thread, so returning with a send still blocked would hang. The negative pid addresses the
  // agent's process group.
  if (sent.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
    ::kill(-pid, SIGKILL);  // lets the blocked write fail, so the test can end
    FAIL() << "rpc_send blocked on an agent that does not read";
  }
  const Strings errors = sent.get();
  // How many lines fit before the refusals begin is left open; only the first, the last and the
  // two permitted outcomes are fixed.
  EXPECT_EQ(errors.front(), "") << "the first line is taken";
  EXPECT_EQ(errors.back(), kAgentNotReading);
  for (const auto& error : errors) EXPECT_TRUE(error.empty() || error == kAgentNotReading) << error;

  auto stopped = std::async(std::launch::async, [&] { return rpc_kill(*state).ok; });
  ASSERT_EQ(stopped.wait_for(std::chrono::seconds(20)), std::future_status::ready) << "the stop waited for the agent";
  EXPECT_TRUE(stopped.get());
  EXPECT_TRUE(testing::process_gone(pid));
  EXPECT_EQ(send("x").error, "rpc not spawned");
}

}  // namespace
}  // namespace veldrane::rpc
