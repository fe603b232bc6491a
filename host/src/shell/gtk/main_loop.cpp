#include "shell/gtk/main_loop.hpp"

#include <glib.h>

namespace veldrane::shell::gtk {

void post_to_main(std::function<void()> task) {
  auto* owned = new std::function<void()>(std::move(task));
  g_idle_add_full(
      G_PRIORITY_DEFAULT_IDLE,
      [](gpointer data) {
        (*static_cast<std::function<void()>*>(data))();
        return G_SOURCE_REMOVE;
      },
      owned,
      // Also when the loop is gone before the task ran: the task is freed, not run.
      [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
}

}  // namespace veldrane::shell::gtk
