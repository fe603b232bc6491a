#include "shell/event_queue.hpp"

#include <nlohmann/json.hpp>

namespace veldrane::shell {

EventQueue::EventQueue(std::function<void()> wake) : wake_(std::move(wake)) {}

void EventQueue::emit(std::string_view event, std::string payload_json) {
  bool wake;
  {
    std::lock_guard lock(mutex_);
    waiting_.push_back({std::string(event), std::move(payload_json)});
    wake = !wake_pending_;
    wake_pending_ = true;
  }
  // Outside the lock: the main loop may already be taking the batch.
  if (wake) wake_();
}

std::vector<QueuedEvent> EventQueue::take_all() {
  std::vector<QueuedEvent> batch;
  std::lock_guard lock(mutex_);
  batch.swap(waiting_);
  wake_pending_ = false;
  return batch;
}

std::string delivery_script(const std::vector<QueuedEvent>& events) {
  // Each line is a call of a global function with one JSON argument: the engine
  // runs scripts of that shape through its JSON parser, far faster than
  // compiling them as code.
  static constexpr std::string_view kCall = "__veldraneDeliver([";
  static constexpr std::string_view kEnd = "]);\n";
  std::size_t size = 0;
  for (const auto& e : events) size += kCall.size() + e.event.size() + e.payload_json.size() + kEnd.size() + 8;
  std::string script;
  script.reserve(size);
  for (const auto& e : events) {
    script += kCall;
    script += nlohmann::json(e.event).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    script += ',';
    script += e.payload_json.empty() ? std::string_view("null") : std::string_view(e.payload_json);
    script += kEnd;
  }
  return script;
}

}  // namespace veldrane::shell
