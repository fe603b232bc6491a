#pragma once
// The contract between the application shell and the host's modules (agent
// bridge, workspace commands): how a command answers and how events reach the
// page. Toolkit-neutral: no GTK or WebKit type may appear here.

#include <nlohmann/json.hpp>

#include <functional>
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

// Broadcasts host events to the page. emit() may be called from any thread; events
// emitted by one thread reach the page in the order they were emitted.
class EventSink {
 public:
  virtual ~EventSink() = default;
  // payload_json is one serialized JSON value (usually an object such as {"data":"..."}).
  virtual void emit(std::string_view event, std::string payload_json) = 0;
};

}  // namespace veldrane
