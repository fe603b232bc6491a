#include "shell/event_queue.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <thread>

namespace veldrane::shell {
namespace {

using namespace std::chrono_literals;

std::vector<std::string> payloads(const std::vector<QueuedEvent>& batch) {
  std::vector<std::string> out;
  for (const auto& e : batch) out.push_back(e.payload_json);
  return out;
}

TEST(EventQueue, WakesOncePerBatchAndHandsOverEverythingInOrder) {
  int wakes = 0;
  EventQueue queue([&] { ++wakes; });
  queue.emit("rpc:event", R"({"data":"a"})");
  queue.emit("rpc:stderr", R"({"data":"b"})");
  queue.emit("rpc:event", R"({"data":"c"})");
  EXPECT_EQ(wakes, 1);

  auto batch = queue.take_batch();
  ASSERT_EQ(batch.size(), 3u);
  EXPECT_EQ(batch[0].payload_json, R"({"data":"a"})");
  EXPECT_EQ(batch[1].event, "rpc:stderr");
  EXPECT_EQ(batch[2].payload_json, R"({"data":"c"})");
  queue.batch_taken();
  EXPECT_TRUE(queue.take_batch().empty());  // never waits for more

  queue.emit("rpc:exit", R"({"code":3})");
  EXPECT_EQ(wakes, 2);  // a new batch wakes the loop again
}

// The page sets the pace: while it has a batch, the next waits (and wakes nobody);
// its answer wakes the main loop for the rest.
TEST(EventQueue, NextBatchOnlyAfterThePageTookThePrevious) {
  int wakes = 0;
  EventQueue queue([&] { ++wakes; });
  queue.emit("e", "1");
  ASSERT_EQ(payloads(queue.take_batch()), (std::vector<std::string>{"1"}));
  queue.emit("e", "2");
  queue.emit("e", "3");
  EXPECT_EQ(wakes, 1);
  EXPECT_TRUE(queue.take_batch().empty()) << "the page still has the first batch";
  queue.batch_taken();
  EXPECT_EQ(wakes, 2);
  EXPECT_EQ(payloads(queue.take_batch()), (std::vector<std::string>{"2", "3"}));
  queue.batch_taken();
  EXPECT_EQ(wakes, 2) << "nothing left: no wake-up";
}

// A producer that asks for room waits while more than room_bytes wait for the page,
// and goes on once the page has taken them.
TEST(EventQueue, ProducersWaitForRoom) {
  EventQueue queue([] {}, /*room_bytes=*/10);
  auto source = std::make_shared<EventSource>();
  queue.emit_from(source, "e", "123456");
  EXPECT_TRUE(queue.wait_for_room(*source));  // 6 of 10
  queue.emit_from(source, "e", "123456");     // 12 of 10

  auto waited = std::async(std::launch::async, [&] { return queue.wait_for_room(*source); });
  EXPECT_EQ(waited.wait_for(200ms), std::future_status::timeout);
  EXPECT_EQ(queue.take_batch().size(), 2u);
  ASSERT_EQ(waited.wait_for(10s), std::future_status::ready);
  EXPECT_TRUE(waited.get());
  EXPECT_EQ(queue.waiting_bytes(), 0u);
}

// A withdrawn source (a replaced agent): what it left waiting is not delivered, what
// it emits later is not queued, and a producer of it waiting for room stops waiting.
TEST(EventQueue, WithdrawnSourcesEventsAreDropped) {
  EventQueue queue([] {}, /*room_bytes=*/4);
  auto old_agent = std::make_shared<EventSource>();
  auto new_agent = std::make_shared<EventSource>();
  queue.emit_from(old_agent, "rpc:event", "old-1");
  queue.emit("window:focus", "shell");
  queue.emit_from(old_agent, "rpc:exit", "old-2");

  auto waiting = std::async(std::launch::async, [&] { return queue.wait_for_room(*old_agent); });
  EXPECT_EQ(waiting.wait_for(100ms), std::future_status::timeout);
  queue.withdraw(*old_agent);
  ASSERT_EQ(waiting.wait_for(10s), std::future_status::ready);
  EXPECT_FALSE(waiting.get());

  queue.emit_from(old_agent, "rpc:event", "old-3");
  queue.emit_from(new_agent, "rpc:event", "new-1");
  EXPECT_EQ(payloads(queue.take_batch()), (std::vector<std::string>{"shell", "new-1"}));
}

// Producers on several threads, a consumer that behaves like the main loop and the
// page: every event arrives once, each producer's events in its order, there is never
// more than one wake-up waiting, and producers that wait for room never see more
// than room_bytes waiting (plus the one event each adds after its wait).
TEST(EventQueue, KeepsEachThreadsOrderUnderConcurrentEmits) {
  constexpr int kThreads = 4, kPerThread = 20000;
  constexpr std::size_t kRoom = 4096;
  std::mutex mutex;
  std::condition_variable woken;
  int pending_wakes = 0, max_pending = 0, wakes = 0;
  EventQueue queue(
      [&] {
        std::lock_guard lock(mutex);
        ++wakes;
        max_pending = std::max(max_pending, ++pending_wakes);
        woken.notify_one();
      },
      kRoom);

  auto source = std::make_shared<EventSource>();
  std::vector<std::thread> producers;
  for (int t = 0; t < kThreads; ++t) {
    producers.emplace_back([&queue, &source, t] {
      for (int i = 0; i < kPerThread; ++i) {
        if (!queue.wait_for_room(*source)) return;
        queue.emit_from(source, "e" + std::to_string(t), std::to_string(i));
      }
    });
  }

  std::vector<int> next(kThreads, 0);
  int received = 0, batches = 0;
  std::size_t largest_batch = 0;
  while (received < kThreads * kPerThread) {
    {
      std::unique_lock lock(mutex);
      ASSERT_TRUE(woken.wait_for(lock, std::chrono::seconds(10), [&] { return pending_wakes > 0; }));
      --pending_wakes;
    }
    auto batch = queue.take_batch();
    if (batch.empty()) continue;
    ++batches;
    std::size_t bytes = 0;
    for (const auto& e : batch) {
      int t = e.event[1] - '0';
      ASSERT_EQ(std::stoi(e.payload_json), next[t]) << "thread " << t;
      ++next[t];
      ++received;
      bytes += e.payload_json.size();
    }
    largest_batch = std::max(largest_batch, bytes);
    queue.batch_taken();
  }
  for (auto& p : producers) p.join();
  EXPECT_EQ(max_pending, 1);
  EXPECT_LE(wakes, batches + 1);
  EXPECT_LE(largest_batch, kRoom + kThreads * 8);
  EXPECT_TRUE(queue.take_batch().empty());
}

TEST(DeliveryScript, OneLinePerEventInOrder) {
  std::vector<QueuedEvent> events{{"rpc:event", R"({"data":"x"})", nullptr},
                                  {"rpc:exit", R"({"code":-1})", nullptr},
                                  {"odd\"name\n", "", nullptr}};
  EXPECT_EQ(delivery_script(events),
            "__veldraneDeliver([\"rpc:event\",{\"data\":\"x\"}]);\n"
            "__veldraneDeliver([\"rpc:exit\",{\"code\":-1}]);\n"
            "__veldraneDeliver([\"odd\\\"name\\n\",null]);\n");
  EXPECT_EQ(delivery_script({}), "");
}

}  // namespace
}  // namespace veldrane::shell
