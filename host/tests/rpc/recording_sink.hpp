/*
 * Keeps emitted events in one list under one mutex, so a test thread can block until the list
 * meets a condition and then read copies of it. Delivering threads append through emit, which
 * wakes the waiters; each wait evaluates its condition again over the whole list. Nothing removes
 * an event, so counts and matches also cover what arrived earlier in the same test.
 */
#pragma once
// An EventSink that keeps every event, for tests that wait on what the page would see.

#include "shell/host_api.hpp"

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace veldrane::rpc::testing {

struct RecordedEvent {
  std::string name;
  Json payload;  // discarded (is_discarded()) when the payload was not valid JSON
};

class RecordingSink : public EventSink {
 public:
  static constexpr std::chrono::seconds kDeadline{30};

  void emit(std::string_view event, std::string payload_json) override {
    // Parsed before the lock is taken, so a large payload does not hold up readers. With
    // exceptions off, bad JSON becomes a discarded value that malformed_payloads counts, instead
    // of an error thrown into the emitting thread.
    Json payload = Json::parse(payload_json, nullptr, /*allow_exceptions=*/false);
    std::lock_guard guard(lock_);
    events_.push_back({std::string(event), std::move(payload)});
    changed_.notify_all();
  }

  // Waits until `done(events)` holds; false when the deadline passes first.
  bool wait_until(const std::function<bool(const std::vector<RecordedEvent>&)>& done,
                  std::chrono::milliseconds deadline = kDeadline) {
    std::unique_lock guard(lock_);
    // The condition runs with lock_ held, and the mutex is not recursive: `done` must look only at
    // the list it is given and never call count, data_of or another locking method. It is tested
    // before the first sleep, so events already recorded satisfy it at once.
    return changed_.wait_for(guard, deadline, [&] { return done(events_); });
  }

  bool wait_for_count(std::string_view event, std::size_t count) {
    return wait_until([&](const auto& events) { return count_of(events, event) >= count; });
  }

  bool wait_for_data(std::string_view event, std::string_view data) {
    return wait_until([&](const auto& events) {
      for (const auto& e : events) {
        // The is_object test must come first, because value() throws on other kinds, discarded
        // payloads included.
        if (e.name == event && e.payload.is_object() && e.payload.value("data", "") == data) return true;
      }
      return false;
    });
  }

  // The `data` of every event of this name, in arrival order.
  std::vector<std::string> data_of(std::string_view event) {
    std::lock_guard guard(lock_);
    std::vector<std::string> out;
    for (const auto& e : events_) {
      // at() and get() throw unless the payload is an object with a string `data`, so ask only for
      // events that carry one.
      if (e.name == event) out.push_back(e.payload.at("data").get<std::string>());
    }
    return out;
  }

  std::vector<Json> payloads_of(std::string_view event) {
    std::lock_guard guard(lock_);
    std::vector<Json> out;
    for (const auto& e : events_) {
      if (e.name == event) out.push_back(e.payload);
    }
    return out;
  }

  std::size_t count(std::string_view event) {
    std::lock_guard guard(lock_);
    return count_of(events_, event);
  }

  std::size_t malformed_payloads() {
    std::lock_guard guard(lock_);
    std::size_t n = 0;
    for (const auto& e : events_) n += e.payload.is_discarded() ? 1 : 0;
    return n;
  }

 private:
  static std::size_t count_of(const std::vector<RecordedEvent>& events, std::string_view event) {
    std::size_t n = 0;
    for (const auto& e : events) n += e.name == event ? 1 : 0;
    return n;
  }

  std::mutex lock_;
  std::condition_variable changed_;
  std::vector<RecordedEvent> events_;
};

}  // namespace veldrane::rpc::testing
