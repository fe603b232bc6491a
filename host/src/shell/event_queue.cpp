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
  static constexpr std::string_view kHead = "(function(d){if(!d)return;\n";
  static constexpr std::string_view kTail = "})(window.__veldraneDeliver);";
  std::size_t size = kHead.size() + kTail.size();
  for (const auto& e : events) size += e.event.size() + e.payload_json.size() + 16;
  std::string script;
  script.reserve(size);
  script += kHead;
  for (const auto& e : events) {
    script += "d(";
    script += nlohmann::json(e.event).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    script += ',';
    script += e.payload_json.empty() ? std::string_view("null") : std::string_view(e.payload_json);
    script += ");\n";
  }
  script += kTail;
  return script;
}

}  // namespace veldrane::shell
