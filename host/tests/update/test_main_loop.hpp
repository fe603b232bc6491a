#pragma once
// The updater's main-thread side in tests: the test thread plays the main loop
// and runs what the workers post; replies land in an Answer.

#include "shell/reply.hpp"
#include "update/updater.hpp"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>

namespace veldrane::update::testing {

using std::chrono::milliseconds;

// The test thread plays the main loop: it runs what the workers post.
class MainLoop {
 public:
  Updater::Post poster() {
    return [this](std::function<void()> task) {
      std::lock_guard lock(mutex_);
      tasks_.push_back(std::move(task));
      posted_.notify_all();
    };
  }

  bool run_until(const std::function<bool()>& done, milliseconds deadline = milliseconds(20'000)) {
    const auto until = std::chrono::steady_clock::now() + deadline;
    while (!done()) {
      std::unique_lock lock(mutex_);
      if (!posted_.wait_until(lock, until, [&] { return !tasks_.empty(); })) return false;
      auto task = std::move(tasks_.front());
      tasks_.pop_front();
      lock.unlock();
      task();
    }
    return true;
  }

 private:
  std::mutex mutex_;
  std::condition_variable posted_;
  std::deque<std::function<void()>> tasks_;
};

// Where a reply lands.
struct Answer {
  std::optional<CommandResult> result;
  shell::Reply reply() {
    return shell::Reply([this](CommandResult r) { result = std::move(r); });
  }
  bool ok() const { return result && result->ok; }
  std::string error() const { return result ? result->error : "no answer"; }
};

}  // namespace veldrane::update::testing
