#pragma once
// The EventSink behind every host event. Producers on any thread append to one
// queue; the main loop is woken once per batch and delivers everything waiting
// in a single script evaluation. One evaluation per event would stall the main
// loop under a burst of agent output.
//
// The page sets the pace: the next batch goes out only once the page has taken
// the previous one, and producer threads that wait_for_room() stop while more than
// room_bytes wait, so a flood of agent output holds a bounded amount of memory in
// the host and in the page instead of piling up in both.

#include "shell/host_api.hpp"

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace veldrane::shell {

inline constexpr std::size_t kEventRoomBytes = 4 << 20;

struct QueuedEvent {
  std::string event;
  std::string payload_json;
  std::shared_ptr<EventSource> source;  // none for the shell's own events
};

class EventQueue final : public EventSink {
 public:
  // `wake` asks the main loop to call take_batch() soon; it must be callable from
  // any thread and is called at most once until the next take_batch().
  explicit EventQueue(std::function<void()> wake, std::size_t room_bytes = kEventRoomBytes);

  void emit(std::string_view event, std::string payload_json) override;
  void emit_from(const std::shared_ptr<EventSource>& source, std::string_view event,
                 std::string payload_json) override;
  bool wait_for_room(const EventSource& source) override;
  void withdraw(EventSource& source) override;

  // Main-loop side: every event waiting now, in emission order, without those of
  // withdrawn sources; empty while the page still has the previous batch. A
  // non-empty batch must be answered with batch_taken(). Never waits.
  std::vector<QueuedEvent> take_batch();
  // The page has run the last batch (or never will): the next one may go, and
  // waiting producers may go on.
  void batch_taken();

  // Bytes of payload waiting for the next batch.
  std::size_t waiting_bytes() const;

 private:
  void push(std::string_view event, std::string payload_json, std::shared_ptr<EventSource> source);

  std::function<void()> wake_;
  const std::size_t room_bytes_;
  mutable std::mutex mutex_;
  std::condition_variable room_;
  std::vector<QueuedEvent> waiting_;
  std::size_t waiting_bytes_ = 0;
  bool wake_pending_ = false;
  bool batch_out_ = false;
};

// One script that hands each event, one line per event and in order, to the
// page's delivery function: `__veldraneDeliver(["event",payload]);`. Payloads
// are JSON values and are embedded as they are.
std::string delivery_script(const std::vector<QueuedEvent>& events);

}  // namespace veldrane::shell
