#pragma once
// The application shell as the host's start-up sees it: one frameless window
// with a web view showing the built-in content, a bridge for host commands and
// platform operations, and host events to the page. A toolkit backend (GTK on
// Linux) implements it; nothing here names a toolkit type.

#include "shell/host_api.hpp"
#include "shell/reply.hpp"
#include "shell/result.hpp"
#include "shell/screen_fit.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace veldrane::shell {

struct ShellOptions {
  // The command line as started; process.relaunch starts it again.
  std::vector<std::string> argv;
  // Only with "--automation": lets WebDriver drive the window.
  bool automation = false;
};

// The main window, as far as the start-up hook needs it.
class ShellWindow {
 public:
  virtual ~ShellWindow() = default;
  // The monitor the window is on, or none.
  virtual std::optional<MonitorGeometry> current_monitor() = 0;
  virtual bool set_inner_size(const LogicalSize& size) = 0;
  virtual bool center() = 0;
};

class AppShell {
 public:
  virtual ~AppShell() = default;

  // Host commands: synchronous, main thread.
  virtual void register_command(std::string name, CommandHandler handler) = 0;
  // Platform operations ("window.minimize", ...); the granted set still decides.
  virtual void register_operation(std::string name, FacilityHandler handler) = 0;
  // Registers the shell's platform facilities (window, dialogs, notifications,
  // opener, process, updater, application, web view) and window-state persistence.
  virtual void register_facilities() = 0;

  // Broadcasts to the page; usable from any thread, lives for the whole process.
  virtual EventSink& events() = 0;
  // The one way onto the main thread: runs `task` there soon, in the order
  // posted. Callable from any thread.
  virtual void post_to_main(std::function<void()> task) = 0;

  // Runs once on the main thread after the main window is created and loading;
  // the window is null when there is none.
  virtual void on_startup(std::function<void(ShellWindow* main_window)> hook) = 0;
  // Runs on the main thread when the application is asked to exit (the window
  // closes, a restart, a termination signal); the exit proceeds afterwards.
  virtual void on_exit_requested(std::function<void()> hook) = 0;

  // Creates the window and runs the event loop until the application exits.
  virtual int run() = 0;
};

// The platform's shell. Fails with the toolkit's error text (no display, ...).
Result<std::unique_ptr<AppShell>> create_app_shell(ShellOptions options);

// Operations every backend answers alike: app.*, event.*, updater.*.
void register_common_facilities(AppShell& shell);

}  // namespace veldrane::shell
