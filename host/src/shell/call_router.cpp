#include "shell/call_router.hpp"

#include "shell/access_control.hpp"
#include "shell/bridge_message.hpp"

#include <exception>

namespace veldrane::shell {

void CallRouter::add_command(std::string name, CommandHandler handler) {
  commands_[std::move(name)] = std::move(handler);
}

void CallRouter::add_operation(std::string name, FacilityHandler handler) {
  operations_[std::move(name)] = std::move(handler);
}

std::string frame_answer(const Json& id, const CommandResult& result) {
  Json answer{{"id", id}, {"ok", result.ok}};
  if (result.ok) {
    answer["value"] = result.value;
  } else {
    answer["error"] = result.error;
  }
  // Replace rather than throw: an answer must always reach the page.
  return answer.dump(-1, ' ', false, Json::error_handler_t::replace);
}

void CallRouter::dispatch(std::string_view call_json, std::string_view origin, Answer answer) const {
  // Checked before parsing: the parser recurses once per level of nesting.
  if (auto refused = check_bridge_message(call_json)) {
    const Json id = refused->id ? Json(*refused->id) : Json(nullptr);
    return answer(frame_answer(id, CommandResult::failure(std::move(refused->error))));
  }
  Json call = Json::parse(call_json, nullptr, /*allow_exceptions=*/false);
  Json id = call.is_object() && call.contains("id") ? call["id"] : Json(nullptr);
  Reply reply([id, answer = std::move(answer)](CommandResult result) { answer(frame_answer(id, result)); });

  if (!call.is_object() || !call.contains("name") || !call["name"].is_string()) {
    return reply.fail("malformed call");
  }
  const std::string name = call["name"].get<std::string>();
  auto decision = check(name, origin);
  if (!decision.allowed) return reply.fail(decision.reason);

  Json args = call.contains("args") ? call["args"] : Json(nullptr);
  if (args.is_null()) args = Json::object();
  if (!args.is_object()) return reply.fail(name + ": arguments must be an object");

  // Handlers report through results; an exception escaping one (a bug) still
  // answers the page instead of taking the host down.
  try {
    if (auto command = commands_.find(name); command != commands_.end()) {
      return reply.send(command->second(args));
    }
    if (auto operation = operations_.find(name); operation != operations_.end()) {
      return operation->second(args, std::move(reply));
    }
  } catch (const std::exception& e) {
    return reply.fail(name + ": " + e.what());
  }
  reply.fail(name + " is not available in this build");
}

}  // namespace veldrane::shell
