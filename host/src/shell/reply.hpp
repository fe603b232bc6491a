#pragma once
// The answer to one bridge call. It can answer only once; dropping it unanswered
// answers with an error, so a page promise never waits forever.

#include "shell/host_api.hpp"

#include <functional>
#include <utility>

namespace veldrane::shell {

class Reply {
 public:
  using Sink = std::function<void(CommandResult)>;

  explicit Reply(Sink sink) : sink_(std::move(sink)) {}
  Reply(Reply&& other) noexcept : sink_(std::exchange(other.sink_, nullptr)) {}
  Reply& operator=(Reply&& other) noexcept {
    if (this != &other) {
      abandon();
      sink_ = std::exchange(other.sink_, nullptr);
    }
    return *this;
  }
  Reply(const Reply&) = delete;
  Reply& operator=(const Reply&) = delete;
  ~Reply() { abandon(); }

  // Later calls do nothing.
  void send(CommandResult result) {
    if (auto sink = std::exchange(sink_, nullptr)) sink(std::move(result));
  }
  void ok(Json value = nullptr) { send(CommandResult::success(std::move(value))); }
  void fail(std::string error) { send(CommandResult::failure(std::move(error))); }

  bool answered() const { return !sink_; }

 private:
  void abandon() { send(CommandResult::failure("the host dropped the call without an answer")); }
  Sink sink_;
};

// A platform operation: reads its argument object and answers through the
// reply, now or later (always on the main thread).
using FacilityHandler = std::function<void(const Json& args, Reply reply)>;

}  // namespace veldrane::shell
