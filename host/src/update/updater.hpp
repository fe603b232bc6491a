#pragma once
// The updater behind the page's updater.* operations: check for a newer
// release, download and verify its package, install it over this copy. The
// network and the file work run on worker threads; answers come back to the
// main thread through `post`, and download progress reaches the page as host
// events (kProgressEvent) through the event sink, like every host event.

#include "shell/host_api.hpp"
#include "shell/reply.hpp"
#include "update/install_record.hpp"
#include "update/install_swap.hpp"
#include "update/updater_config.hpp"

#include <functional>
#include <memory>
#include <string_view>

namespace veldrane::update {

// {"event": "Started", "data": {"contentLength": n | null}}, then
// {"event": "Progress", "data": {"chunkLength": n}} (bytes since the last one),
// then {"event": "Finished"} once the whole package is in.
inline constexpr std::string_view kProgressEvent = "updater:progress";

class Updater {
 public:
  // Runs a task on the main thread soon; callable from any thread.
  using Post = std::function<void(std::function<void()>)>;

  Updater(UpdaterConfig config, InstallSite site, EventSink& events, Post post,
          std::shared_ptr<InstallSteps> steps = std::make_shared<InstallSteps>());
  // Stops transfers in progress and waits for the workers.
  ~Updater();
  Updater(const Updater&) = delete;
  Updater& operator=(const Updater&) = delete;

  // Main thread only; each answers through its reply, on the main thread.
  // check: {version, currentVersion, date, body, install} or null. `install` says
  // who installs it: "self", "system" (the system package manager) or "none".
  void check(shell::Reply reply);
  // The offered package into a private file, verified.
  void download(shell::Reply reply);
  // The downloaded package over this copy.
  void install(shell::Reply reply);
  void download_and_install(shell::Reply reply);

  // Shared with the worker threads; defined in updater.cpp.
  struct State;

 private:
  std::shared_ptr<State> state_;
};

}  // namespace veldrane::update
