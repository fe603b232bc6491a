// The agent's output at the page's pace, through the shell's real event queue with a
// test standing in for the page: a flood waits for the page instead of piling up in
// memory, and nothing of a replaced agent reaches the page.

#include "rpc/line_relay.hpp"
#include "rpc/rpc_commands.hpp"
#include "shell/event_queue.hpp"

#include "fake_agent.hpp"
#include "resident_memory.hpp"
#include "temp_dir.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <thread>

namespace veldrane::rpc {
namespace {

using namespace std::chrono_literals;
using shell::EventQueue;
using shell::QueuedEvent;

// Takes batches as the page does, one at a time, until `done` says so or time runs out.
bool take_until(EventQueue& queue, const std::function<bool(const QueuedEvent&)>& done,
                std::chrono::seconds deadline = 60s) {
  const auto until = std::chrono::steady_clock::now() + deadline;
  while (std::chrono::steady_clock::now() < until) {
    auto batch = queue.take_batch();
    bool finished = false;
    for (const auto& e : batch) finished = done(e) || finished;
    if (!batch.empty()) queue.batch_taken();
    if (finished) return true;
    if (batch.empty()) std::this_thread::sleep_for(1ms);
  }
  return false;
}

std::string data_of(const QueuedEvent& e) { return Json::parse(e.payload_json).at("data").get<std::string>(); }

// The agent writes about 100 MB of lines; the page takes nothing for a second. The
// relay stops reading once a few MiB wait, so the agent's writes wait too; then the
// page takes everything, complete and in order.
TEST(PagePace, AFloodWaitsForThePage) {
  constexpr long kLines = 400'000, kLineBytes = 256;
  testing::TempDir dir;
  const auto written = dir.path() / "all-written";
  EventQueue queue([] {});
  testing::reset_peak_resident();
  const std::size_t before = testing::resident_mib();
  RpcState state(testing::discover_fake_agent(
      {"lines:" + std::to_string(kLines) + ":" + std::to_string(kLineBytes), "touch:" + written.string(), "exit:0"}));
  ASSERT_TRUE(rpc_spawn(state, queue).ok);

  std::this_thread::sleep_for(1s);
  const std::size_t waiting = queue.waiting_bytes();
  std::printf("[ memory   ] page not taking: %zu KiB wait; the host's resident memory grew by %zu MiB\n",
              waiting >> 10, testing::peak_resident_mib() - before);
  EXPECT_LE(waiting, shell::kEventRoomBytes + 2 * kRelayReadSize + 4096);
  EXPECT_FALSE(std::filesystem::exists(written)) << "the agent wrote everything while the page took nothing";

  long next = 0;
  bool in_order = true;
  ASSERT_TRUE(take_until(queue, [&](const QueuedEvent& e) {
    if (e.event == "rpc:event") {
      char head[16];
      std::snprintf(head, sizeof head, "%08ld:", next);
      in_order = in_order && data_of(e).rfind(head, 0) == 0;
      ++next;
    }
    return e.event == "rpc:exit";
  }));
  EXPECT_TRUE(in_order);
  EXPECT_EQ(next, kLines);
  std::printf("[ memory   ] after the flood: the host's resident memory grew by %zu MiB at most\n",
              testing::peak_resident_mib() - before);
}

// Agent A floods and ignores the end of its input; while its lines wait for the page,
// the page stops it and starts agent B. The page then sees B's lines and exit, and
// nothing of A.
TEST(PagePace, NothingOfAReplacedAgentReachesThePage) {
  EventQueue queue([] {});
  int spawned = 0;
  RpcState state([&] {
    const bool first = spawned++ == 0;
    return DiscoveryResult::found(testing::fake_agent_plan(
        first ? std::vector<std::string>{"ignore-term", "lines:200000:100", "hang"}
              : std::vector<std::string>{"out:from B\\n", "exit:0"}));
  });
  ASSERT_TRUE(rpc_spawn(state, queue).ok);
  // A's relay fills the queue to its room and waits there.
  for (int i = 0; i < 500 && queue.waiting_bytes() < shell::kEventRoomBytes; ++i) std::this_thread::sleep_for(10ms);
  ASSERT_GE(queue.waiting_bytes(), shell::kEventRoomBytes);

  ASSERT_TRUE(rpc_kill(state).ok);
  ASSERT_TRUE(rpc_spawn(state, queue).ok);

  std::vector<std::string> seen;
  ASSERT_TRUE(take_until(queue, [&](const QueuedEvent& e) {
    seen.push_back(e.event == "rpc:exit" ? "exit " + e.payload_json : data_of(e));
    return e.event == "rpc:exit";
  }));
  EXPECT_EQ(seen, (std::vector<std::string>{"from B", R"(exit {"code":0})"}));
}

}  // namespace
}  // namespace veldrane::rpc
