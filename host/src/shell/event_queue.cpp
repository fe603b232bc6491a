#include "shell/event_queue.hpp"

#include <nlohmann/json.hpp>

namespace veldrane::shell {

EventQueue::EventQueue(std::function<void()> wake, std::size_t room_bytes)
    : wake_(std::move(wake)), room_bytes_(room_bytes) {}

void EventQueue::emit(std::string_view event, std::string payload_json) {
  push(event, std::move(payload_json), nullptr);
}

void EventQueue::emit_from(const std::shared_ptr<EventSource>& source, std::string_view event,
                           std::string payload_json) {
  if (source->withdrawn()) return;
  push(event, std::move(payload_json), source);
}

void EventQueue::push(std::string_view event, std::string payload_json, std::shared_ptr<EventSource> source) {
  bool wake = false;
  {
    std::lock_guard lock(mutex_);
    waiting_bytes_ += payload_json.size();
    waiting_.push_back({std::string(event), std::move(payload_json), std::move(source)});
    // While the page has a batch, its answer wakes the main loop for the next one.
    if (!wake_pending_ && !batch_out_) wake = wake_pending_ = true;
  }
  // Outside the lock: the main loop may already be taking the batch.
  if (wake) wake_();
}

bool EventQueue::wait_for_room(const EventSource& source) {
  std::unique_lock lock(mutex_);
  room_.wait(lock, [&] { return source.withdrawn() || waiting_bytes_ <= room_bytes_; });
  return !source.withdrawn();
}

void EventQueue::withdraw(EventSource& source) {
  std::lock_guard lock(mutex_);
  source.mark_withdrawn();
  room_.notify_all();
}

std::vector<QueuedEvent> EventQueue::take_batch() {
  std::vector<QueuedEvent> batch;
  std::lock_guard lock(mutex_);
  wake_pending_ = false;
  if (batch_out_ || waiting_.empty()) return batch;
  batch.swap(waiting_);
  waiting_bytes_ = 0;
  room_.notify_all();
  std::erase_if(batch, [](const QueuedEvent& e) { return e.source && e.source->withdrawn(); });
  batch_out_ = !batch.empty();
  return batch;
}

void EventQueue::batch_taken() {
  bool wake = false;
  {
    std::lock_guard lock(mutex_);
    batch_out_ = false;
    if (!waiting_.empty() && !wake_pending_) wake = wake_pending_ = true;
  }
  if (wake) wake_();
}

std::size_t EventQueue::waiting_bytes() const {
  std::lock_guard lock(mutex_);
  return waiting_bytes_;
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
