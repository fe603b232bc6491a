// process.relaunch: starts the application again in place of this process,
// after the agent has been stopped. There is no exit operation for the page.

#include "shell/gtk/facilities.hpp"
#include "shell/gtk/gtk_app_shell.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <vector>

namespace veldrane::shell::gtk {

namespace {

// The executable's path as started; after an update it holds the new build,
// which /proc/self/exe (the old, replaced file) would not.
std::string executable_path() {
  std::error_code ec;
  auto path = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::string("/proc/self/exe") : path.string();
}

}  // namespace

void register_process_facility(GtkAppShell& shell) {
  shell.register_operation("process.relaunch", [&shell, executable = executable_path()](const Json&, Reply reply) {
    const auto& argv = shell.options().argv;
    std::vector<char*> arguments;
    for (const auto& arg : argv) arguments.push_back(const_cast<char*>(arg.c_str()));
    if (arguments.empty()) arguments.push_back(const_cast<char*>(executable.c_str()));
    arguments.push_back(nullptr);

    shell.prepare_to_leave();
    // The web process would outlive the program it served and end with an
    // error once it noticed; the page is going away anyway.
    if (WebKitWebView* view = shell.view()) webkit_web_view_terminate_web_process(view);
    execv(executable.c_str(), arguments.data());
    execv("/proc/self/exe", arguments.data());
    reply.fail(std::string("process.relaunch: ") + std::strerror(errno));
  });
}

}  // namespace veldrane::shell::gtk
