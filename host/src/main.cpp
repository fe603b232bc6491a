// The Veldrane host: one frameless window showing the built-in page, the agent
// bridge and the workspace commands behind it.

#include "rpc/rpc_commands.hpp"
#include "rpc/rpc_state.hpp"
#include "shell/app_shell.hpp"
#include "shell/pasted_image_cleanup.hpp"
#include "workspace/workspace_commands.hpp"

#include <csignal>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

using namespace veldrane;

namespace {

// WebDriver control over a local port is for the end-to-end tests: only the build
// made for them (veldrane-automation) takes "--automation".
#ifdef VELDRANE_AUTOMATION
constexpr bool kAutomationBuild = true;
#else
constexpr bool kAutomationBuild = false;
#endif

shell::ShellOptions options_from(int argc, char** argv) {
  shell::ShellOptions options;
  options.argv.assign(argv, argv + argc);
  for (int i = 1; i < argc; ++i) {
    if (std::string(argv[i]) == "--automation") options.automation = true;
  }
  return options;
}

void register_host_commands(shell::AppShell& app, rpc::RpcState& agent) {
  EventSink& events = app.events();
  app.register_command("rpc_spawn", [&agent, &events](const Json&) { return rpc::rpc_spawn(agent, events); });
  app.register_command("rpc_send", [&agent](const Json& args) { return rpc::rpc_send(agent, args); });
  app.register_command("rpc_kill", [&agent](const Json&) { return rpc::rpc_kill(agent); });
  app.register_command("open_in_editor", workspace::open_in_editor);
  app.register_command("list_workspace_tree", workspace::list_workspace_tree);
  app.register_command("git_status", workspace::git_status);
  app.register_command("write_text_file", workspace::write_text_file);
  app.register_command("save_clipboard_image", workspace::save_clipboard_image);
}

// Shrinks the window on screens too small for 1024 x 720; failures are ignored.
void fit_to_small_screen(shell::ShellWindow& window) {
  auto monitor = window.current_monitor();
  if (!monitor) return;
  if (auto fitted = shell::small_screen_fit(*monitor)) {
    if (window.set_inner_size(*fitted)) window.center();
  }
}

}  // namespace

int main(int argc, char** argv) {
  // The agent bridge writes to pipes whose reader may be gone; that must be an
  // error to report, not the end of the host.
  std::signal(SIGPIPE, SIG_IGN);

  shell::ShellOptions options = options_from(argc, argv);
  if (options.automation && !kAutomationBuild) {
    std::fprintf(stderr, "veldrane: --automation is only taken by the build made for tests (veldrane-automation)\n");
    return 2;
  }

  // 1. The application with its built-in configuration and facilities.
  auto app = shell::create_app_shell(std::move(options));
  if (!app) {
    std::fprintf(stderr, "veldrane: cannot start the application: %s\n", app.error().c_str());
    return 1;
  }
  shell::AppShell& shell = *app.value();
  shell.register_facilities();

  // The agent record: empty until the page calls rpc_spawn. Declared after the
  // shell, so it is stopped before the shell's event sink could go away.
  rpc::RpcState agent;
  register_host_commands(shell, agent);

  // 3. The start-up hook, once the window exists and the page is loading.
  shell.on_startup([](shell::ShellWindow* window) {
    shell::start_pasted_image_cleanup(workspace::pasted_images_dir());
    if (window) fit_to_small_screen(*window);
  });

  // Exit: stop the agent (its grace period included); nothing may prevent the exit.
  shell.on_exit_requested([&agent] { (void)rpc::rpc_kill(agent); });

  // 2 and 4. The window opens on index.html and the event loop runs until exit.
  return shell.run();
}
