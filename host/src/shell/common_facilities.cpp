// The platform operations that need no toolkit: the application's identity,
// events the page broadcasts to itself, and the updater.

#include "platform/paths.hpp"
#include "shell/app_identity.hpp"
#include "shell/app_shell.hpp"
#include "shell/window_config.hpp"
#include "update/http_fetch.hpp"
#include "update/updater.hpp"

#include <cstdlib>
#include <memory>

namespace veldrane::shell {

namespace {

// The handler owns the value and answers every call with it, ignoring the arguments.
FacilityHandler constant(Json value) {
  return [value = std::move(value)](const Json&, Reply reply) { reply.ok(value); };
}

// Builds the handler for both event operations; `targeted` adds the target check and selects the
// name used in error texts. The handler keeps a reference to the shell, so the shell must outlive
// it.
FacilityHandler emit_to_page(AppShell& shell, bool targeted) {
  return [&shell, targeted](const Json& args, Reply reply) {
    const char* op = targeted ? "event.emitTo" : "event.emit";
    auto event = args.find("event");
    if (event == args.end() || !event->is_string() || event->get_ref<const std::string&>().empty()) {
      return reply.fail(std::string(op) + ": event must be a non-empty string");
    }
    if (targeted) {
      // There is one window; a target names it or everything.
      auto target = args.find("target");
      // With one window, both accepted targets lead to the same broadcast below; a missing or
      // non-string target is refused like an unknown one.
      if (target == args.end() || !target->is_string() ||
          (target->get_ref<const std::string&>() != kMainWindow.label &&
           target->get_ref<const std::string&>() != "*")) {
        return reply.fail("event.emitTo: unknown target");
      }
    }
    auto payload = args.find("payload");
    // The sink takes JSON text, so an absent payload is sent as the text null. Invalid UTF-8 in a
    // payload is replaced, because a strict dump would throw.
    shell.events().emit(event->get<std::string>(), payload == args.end() ? "null" : payload->dump(-1, ' ', false, Json::error_handler_t::replace));
    reply.ok();
  };
}

// Creates one updater and exposes its four methods as operations. Its results go out through
// replies and its events through the shell's sink, while the task callback lets it get work onto
// the main thread.
void register_updater(AppShell& shell) {
  update::init_http();
  const auto executable = platform::executable_path();
  // Each of the four handlers holds a share of this updater, so they all work on the same state
  // and it lives as long as any of them. If the executable's path is unknown, it gets a default
  // InstallSite instead of a located one.
  auto updater = std::make_shared<update::Updater>(
      update::updater_config(app_version(), [](const char* name) { return std::getenv(name); }),
      executable ? update::locate_install(*executable) : update::InstallSite{}, shell.events(),
      [&shell](std::function<void()> task) { shell.post_to_main(std::move(task)); });
  using Operation = void (update::Updater::*)(Reply);
  // The four methods share one signature, so a table of member pointers can register them all.
  for (auto [name, operation] : {std::pair<const char*, Operation>{"updater.check", &update::Updater::check},
                                 {"updater.download", &update::Updater::download},
                                 {"updater.install", &update::Updater::install},
                                 {"updater.downloadAndInstall", &update::Updater::download_and_install}}) {
    shell.register_operation(name, [updater, operation](const Json&, Reply reply) {
      ((*updater).*operation)(std::move(reply));
    });
  }
}

}  // namespace

// Registering only makes a handler reachable; the access check still decides by name whether the
// page may call it.
void register_common_facilities(AppShell& shell) {
  shell.register_operation("app.getName", constant(std::string(kProductName)));
  shell.register_operation("app.getVersion", constant(std::string(app_version())));
  shell.register_operation("app.getIdentifier", constant(std::string(kAppIdentifier)));
  // Not an installer bundle: the binary runs from where it was built.
  shell.register_operation("app.getBundleType", constant(nullptr));
  shell.register_operation("app.getShellVersion", constant(std::string(app_version())));
  shell.register_operation("app.supportsMultipleWindows", constant(false));

  shell.register_operation("event.emit", emit_to_page(shell, false));
  shell.register_operation("event.emitTo", emit_to_page(shell, true));

  register_updater(shell);
}

}  // namespace veldrane::shell
