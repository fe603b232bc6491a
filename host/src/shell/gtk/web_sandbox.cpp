/*
 * Looks for bwrap and xdg-dbus-proxy on the PATH, then makes a trial run of bwrap, so a refused
 * namespace counts the same as a missing program.
 */
#include "shell/gtk/web_sandbox.hpp"

#include <glib.h>

namespace veldrane::shell::gtk {

bool web_sandbox_usable() {
  gchar* bwrap = g_find_program_in_path("bwrap");
  gchar* proxy = g_find_program_in_path("xdg-dbus-proxy");
  bool usable = bwrap != nullptr && proxy != nullptr;
  if (usable) {
    // The namespaces WebKit's launcher asks for; a refusal shows as a failed run.
    const gchar* probe[] = {bwrap, "--ro-bind", "/", "/", "--unshare-pid", "--unshare-ipc", "--unshare-uts",
                            "/bin/true", nullptr};
    gint status = 0;
    // A true return only means bwrap was started; the wait status must also show exit code 0.
    usable = g_spawn_sync(nullptr, const_cast<gchar**>(probe), nullptr,
                          GSpawnFlags(G_SPAWN_STDOUT_TO_DEV_NULL | G_SPAWN_STDERR_TO_DEV_NULL), nullptr, nullptr,
                          nullptr, nullptr, &status, nullptr) &&
             g_spawn_check_wait_status(status, nullptr);
  }
  g_free(bwrap);
  g_free(proxy);
  return usable;
}

}  // namespace veldrane::shell::gtk
