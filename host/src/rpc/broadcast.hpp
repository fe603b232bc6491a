#pragma once
// Hands one host event to the page. A failed broadcast is ignored: the agent's
// stream goes on, and an exception must not end a relay thread (or the host).

#include "shell/host_api.hpp"

#include <memory>
#include <string>
#include <string_view>
#include <utility>

namespace veldrane::rpc {

// An event of one agent: dropped once a newer agent has replaced it.
inline void broadcast(EventSink& events, const std::shared_ptr<EventSource>& source, std::string_view event,
                      std::string payload_json) noexcept {
  try {
    events.emit_from(source, event, std::move(payload_json));
  } catch (...) {
  }
}

}  // namespace veldrane::rpc
