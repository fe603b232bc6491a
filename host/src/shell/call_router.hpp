#pragma once
// Routes one bridge call from the page to a host command or a platform
// operation, after the access check, and frames the answer.
//
// A call is the JSON text {"id": n, "name": "...", "args": {...}}; the answer
// is {"id": n, "ok": true, "value": ...} or {"id": n, "ok": false, "error": "..."}.

#include "shell/reply.hpp"

#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace veldrane::shell {

class CallRouter {
 public:
  using Answer = std::function<void(std::string answer_json)>;

  void add_command(std::string name, CommandHandler handler);
  void add_operation(std::string name, FacilityHandler handler);

  // `origin` is where the call came from, as the shell saw it (not as the page
  // claims it). `answer` is called exactly once, now or later.
  void dispatch(std::string_view call_json, std::string_view origin, Answer answer) const;

 private:
  std::unordered_map<std::string, CommandHandler> commands_;
  std::unordered_map<std::string, FacilityHandler> operations_;
};

// {"id": id, "ok": ..., "value"|"error": ...} as text.
std::string frame_answer(const Json& id, const CommandResult& result);

}  // namespace veldrane::shell
