#pragma once
// The contract between the application shell and the host's modules (agent
// bridge, workspace commands): how a command answers and how events reach the
// page. Toolkit-neutral: no GTK or WebKit type may appear here.

#include <nlohmann/json.hpp>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

namespace veldrane {

// Insertion-ordered, so results keep the field order the page and its tests expect.
using Json = nlohmann::ordered_json;

// A host command's outcome: a value (null when none) or the error text the page receives.
struct CommandResult {
  bool ok = true;
  Json value = nullptr;
  std::string error;

  static CommandResult success(Json value = nullptr) { return {true, std::move(value), {}}; }
  static CommandResult failure(std::string message) { return {false, nullptr, std::move(message)}; }
};

// Host commands take one argument object and run synchronously on the main thread.
using CommandHandler = std::function<CommandResult(const Json& args)>;

// Where a run of events comes from (one agent's life). Its events can be withdrawn
// together: those still waiting for the page are dropped instead of delivered, and
// its producers stop waiting for room.
class EventSource {
 public:
  bool withdrawn() const { return withdrawn_.load(std::memory_order_acquire); }
  void mark_withdrawn() { withdrawn_.store(true, std::memory_order_release); }

 private:
  std::atomic<bool> withdrawn_{false};
};

// Broadcasts host events to the page. emit() may be called from any thread; events
// emitted by one thread reach the page in the order they were emitted.
class EventSink {
 public:
  virtual ~EventSink() = default;
  // payload_json is one serialized JSON value (usually an object such as {"data":"..."}).
  // Never blocks.
  virtual void emit(std::string_view event, std::string payload_json) = 0;

  // emit() for an event of `source`: dropped once the source is withdrawn, even when
  // it was emitted before.
  virtual void emit_from(const std::shared_ptr<EventSource>& source, std::string_view event,
                         std::string payload_json) {
    if (!source->withdrawn()) emit(event, std::move(payload_json));
  }

  // For producer threads (never the main thread): waits while the page has more
  // events waiting than it should hold. False once `source` is withdrawn: its
  // producer should stop.
  virtual bool wait_for_room(const EventSource& source) { return !source.withdrawn(); }

  // Withdraws `source` (see EventSource). Main thread.
  virtual void withdraw(EventSource& source) { source.mark_withdrawn(); }
};

}  // namespace veldrane
