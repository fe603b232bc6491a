#include "shell/event_queue.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <thread>

namespace veldrane::shell {
namespace {

TEST(EventQueue, WakesOncePerBatchAndHandsOverEverythingInOrder) {
  int wakes = 0;
  EventQueue queue([&] { ++wakes; });
  queue.emit("rpc:event", R"({"data":"a"})");
  queue.emit("rpc:stderr", R"({"data":"b"})");
  queue.emit("rpc:event", R"({"data":"c"})");
  EXPECT_EQ(wakes, 1);

  auto batch = queue.take_all();
  ASSERT_EQ(batch.size(), 3u);
  EXPECT_EQ(batch[0].payload_json, R"({"data":"a"})");
  EXPECT_EQ(batch[1].event, "rpc:stderr");
  EXPECT_EQ(batch[2].payload_json, R"({"data":"c"})");
  EXPECT_TRUE(queue.take_all().empty());  // never waits for more

  queue.emit("rpc:exit", R"({"code":3})");
  EXPECT_EQ(wakes, 2);  // a new batch wakes the loop again
}

// Producers on several threads, a consumer that behaves like the main loop:
// every event arrives once, each producer's events in its order, and there is
// never more than one wake-up waiting.
TEST(EventQueue, KeepsEachThreadsOrderUnderConcurrentEmits) {
  constexpr int kThreads = 4, kPerThread = 20000;
  std::mutex mutex;
  std::condition_variable woken;
  int pending_wakes = 0, max_pending = 0, wakes = 0;
  EventQueue queue([&] {
    std::lock_guard lock(mutex);
    ++wakes;
    max_pending = std::max(max_pending, ++pending_wakes);
    woken.notify_one();
  });

  std::vector<std::thread> producers;
  for (int t = 0; t < kThreads; ++t) {
    producers.emplace_back([&queue, t] {
      for (int i = 0; i < kPerThread; ++i) {
        queue.emit("e" + std::to_string(t), std::to_string(i));
      }
    });
  }

  std::vector<int> next(kThreads, 0);
  int received = 0, batches = 0;
  while (received < kThreads * kPerThread) {
    {
      std::unique_lock lock(mutex);
      ASSERT_TRUE(woken.wait_for(lock, std::chrono::seconds(10), [&] { return pending_wakes > 0; }));
      --pending_wakes;
    }
    auto batch = queue.take_all();
    ++batches;
    for (const auto& e : batch) {
      int t = e.event[1] - '0';
      ASSERT_EQ(std::stoi(e.payload_json), next[t]) << "thread " << t;
      ++next[t];
      ++received;
    }
  }
  for (auto& p : producers) p.join();
  EXPECT_EQ(max_pending, 1);
  EXPECT_LE(wakes, batches);
  EXPECT_TRUE(queue.take_all().empty());
}

TEST(DeliveryScript, OneLinePerEventInOrder) {
  std::vector<QueuedEvent> events{{"rpc:event", R"({"data":"x"})"},
                                  {"rpc:exit", R"({"code":-1})"},
                                  {"odd\"name\n", ""}};
  EXPECT_EQ(delivery_script(events),
            "__veldraneDeliver([\"rpc:event\",{\"data\":\"x\"}]);\n"
            "__veldraneDeliver([\"rpc:exit\",{\"code\":-1}]);\n"
            "__veldraneDeliver([\"odd\\\"name\\n\",null]);\n");
  EXPECT_EQ(delivery_script({}), "");
}

}  // namespace
}  // namespace veldrane::shell
