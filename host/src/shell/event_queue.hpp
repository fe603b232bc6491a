#pragma once
// The EventSink behind every host event. Producers on any thread append to one
// queue; the main loop is woken once per batch and delivers everything waiting
// in a single script evaluation. One evaluation per event would stall the main
// loop under a burst of agent output.

#include "shell/host_api.hpp"

#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace veldrane::shell {

struct QueuedEvent {
  std::string event;
  std::string payload_json;
};

class EventQueue final : public EventSink {
 public:
  // `wake` asks the main loop to call take_all() soon; it must be callable from
  // any thread and is called at most once until the next take_all().
  explicit EventQueue(std::function<void()> wake);

  void emit(std::string_view event, std::string payload_json) override;

  // Main-loop side: every event waiting now, in emission order. Never waits.
  std::vector<QueuedEvent> take_all();

 private:
  std::function<void()> wake_;
  std::mutex mutex_;
  std::vector<QueuedEvent> waiting_;
  bool wake_pending_ = false;
};

// One script that hands each event, one line per event and in order, to the
// page's delivery function: `__veldraneDeliver(["event",payload]);`. Payloads
// are JSON values and are embedded as they are.
std::string delivery_script(const std::vector<QueuedEvent>& events);

}  // namespace veldrane::shell
