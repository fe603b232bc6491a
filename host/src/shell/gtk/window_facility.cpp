// window.*: the read-only queries and the actions of the page-drawn frame.

#include "shell/gtk/facilities.hpp"
#include "shell/gtk/gtk_app_shell.hpp"

#include <functional>
#include <string>

namespace veldrane::shell::gtk {

namespace {

using WindowQuery = std::function<Json(MainWindow&)>;

Json point(int x, int y) { return Json{{"x", x}, {"y", y}}; }
Json size(int width, int height) { return Json{{"width", width}, {"height", height}}; }

// No monitor becomes JSON null, so callers pass on what GDK gave them unchecked. The work area
// leaves out panels: a 1920x1080 monitor with a 40 pixel bar on top has its work area at y 40,
// 1040 high.
Json monitor_json(GdkMonitor* monitor) {
  if (!monitor) return nullptr;
  GdkRectangle geometry, area;
  gdk_monitor_get_geometry(monitor, &geometry);
  gdk_monitor_get_workarea(monitor, &area);
  const char* model = gdk_monitor_get_model(monitor);
  return Json{{"name", model ? Json(model) : Json(nullptr)},
              {"position", point(geometry.x, geometry.y)},
              {"size", size(geometry.width, geometry.height)},
              {"workArea", {{"position", point(area.x, area.y)}, {"size", size(area.width, area.height)}}},
              {"scaleFactor", gdk_monitor_get_scale_factor(monitor)}};
}

// Null until the window is realized, which is why the callers test it before asking for positions.
GdkWindow* gdk_of(MainWindow& window) { return gtk_widget_get_window(GTK_WIDGET(window.gtk_window())); }

GdkDisplay* display_of(MainWindow& window) { return gtk_widget_get_display(GTK_WIDGET(window.gtk_window())); }

std::string theme() {
  gboolean prefer_dark = FALSE;
  gchar* name = nullptr;
  g_object_get(gtk_settings_get_default(), "gtk-application-prefer-dark-theme", &prefer_dark, "gtk-theme-name", &name,
               nullptr);
  // Either sign is enough: the preference flag, or a theme name ending in "-dark" or ":dark".
  // "Adwaita-dark" is dark even with the flag off, while plain "Adwaita" then gives "light". The
  // name may be null, so it is tested first.
  const bool dark = prefer_dark || (name && (g_str_has_suffix(name, "-dark") || g_str_has_suffix(name, ":dark")));
  g_free(name);
  return dark ? "dark" : "light";
}

}  // namespace

void register_window_facility(GtkAppShell& shell) {
  // Every window operation needs the window; after it is gone they fail plainly.
  auto with_window = [&shell](std::string op, std::function<void(MainWindow&, Reply&)> act) -> FacilityHandler {
    // The window is looked up at each call, not kept from registration, so a handler that outlives
    // it answers with an error. The handler owns op and act and refers only to the shell, which
    // must outlive it; nothing points back to this function's locals.
    return [&shell, op = std::move(op), act = std::move(act)](const Json&, Reply reply) {
      MainWindow* window = shell.main_window();
      if (!window) return reply.fail(op + ": the window is gone");
      act(*window, reply);
    };
  };
  // For operations that answer with a value: whatever `read` returns becomes the reply.
  auto query = [&](const char* op, WindowQuery read) {
    shell.register_operation(op, with_window(op, [read = std::move(read)](MainWindow& w, Reply& reply) {
                               reply.ok(read(w));
                             }));
  };
  // For operations without a value. The ok says the request was made, not that it took effect: the
  // window manager carries out a minimize or maximize later, so a query sent straight after may
  // still see the old state.
  auto action = [&](const char* op, std::function<void(MainWindow&)> act) {
    shell.register_operation(op, with_window(op, [act = std::move(act)](MainWindow& w, Reply& reply) {
                               act(w);
                               reply.ok();
                             }));
  };
  auto flag = [&](const char* op, GdkWindowState state) {
    query(op, [state](MainWindow& w) { return Json(w.is(state)); });
  };

  query("window.title", [](MainWindow& w) {
    const char* title = gtk_window_get_title(w.gtk_window());
    return Json(title ? title : "");
  });
  query("window.theme", [](MainWindow&) { return Json(theme()); });
  query("window.innerSize", [](MainWindow& w) {
    int width = 0, height = 0;
    gtk_window_get_size(w.gtk_window(), &width, &height);
    return size(width, height);
  });
  query("window.outerSize", [](MainWindow& w) {
    GdkRectangle frame{};
    // The frame extents include the window manager's title bar and borders. Without a GdkWindow
    // the rectangle stays zeroed and the answer is 0 by 0.
    if (GdkWindow* g = gdk_of(w)) gdk_window_get_frame_extents(g, &frame);
    return size(frame.width, frame.height);
  });
  query("window.innerPosition", [](MainWindow& w) {
    int x = 0, y = 0;
    // The origin is that of the content inside the frame, in screen coordinates. With a 30 pixel
    // title bar, a window whose outerPosition has y 100 answers y 130 here.
    if (GdkWindow* g = gdk_of(w)) gdk_window_get_origin(g, &x, &y);
    return point(x, y);
  });
  query("window.outerPosition", [](MainWindow& w) {
    GdkRectangle frame{};
    if (GdkWindow* g = gdk_of(w)) gdk_window_get_frame_extents(g, &frame);
    return point(frame.x, frame.y);
  });
  query("window.scaleFactor", [](MainWindow& w) { return Json(gtk_widget_get_scale_factor(GTK_WIDGET(w.gtk_window()))); });
  query("window.currentMonitor", [](MainWindow& w) {
    GdkWindow* g = gdk_of(w);
    return g ? monitor_json(gdk_display_get_monitor_at_window(display_of(w), g)) : Json(nullptr);
  });
  query("window.primaryMonitor", [](MainWindow& w) {
    GdkDisplay* display = display_of(w);
    GdkMonitor* primary = gdk_display_get_primary_monitor(display);
    // X servers without a primary output: the first monitor stands in.
    if (!primary && gdk_display_get_n_monitors(display) > 0) primary = gdk_display_get_monitor(display, 0);
    // With no monitor at all, primary is still null here and the page receives null.
    return monitor_json(primary);
  });
  query("window.availableMonitors", [](MainWindow& w) {
    GdkDisplay* display = display_of(w);
    Json list = Json::array();
    for (int i = 0, n = gdk_display_get_n_monitors(display); i < n; ++i) {
      list.push_back(monitor_json(gdk_display_get_monitor(display, i)));
    }
    return list;
  });
  query("window.cursorPosition", [](MainWindow& w) {
    // Screen coordinates, as in the two position queries, not relative to the window.
    int x = 0, y = 0;
    GdkDevice* pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(display_of(w)));
    gdk_device_get_position(pointer, nullptr, &x, &y);
    return point(x, y);
  });
  flag("window.isMaximized", GDK_WINDOW_STATE_MAXIMIZED);
  flag("window.isMinimized", GDK_WINDOW_STATE_ICONIFIED);
  flag("window.isFullscreen", GDK_WINDOW_STATE_FULLSCREEN);
  flag("window.isAlwaysOnTop", GDK_WINDOW_STATE_ABOVE);
  // The gboolean results are ints; without bool() the page would receive 1 or 0 in place of true
  // or false.
  query("window.isFocused", [](MainWindow& w) { return Json(bool(gtk_window_is_active(w.gtk_window()))); });
  query("window.isVisible", [](MainWindow& w) { return Json(bool(gtk_widget_get_visible(GTK_WIDGET(w.gtk_window())))); });
  query("window.isEnabled", [](MainWindow& w) { return Json(bool(gtk_widget_get_sensitive(GTK_WIDGET(w.gtk_window())))); });
  query("window.isDecorated", [](MainWindow& w) { return Json(bool(gtk_window_get_decorated(w.gtk_window()))); });
  query("window.isResizable", [](MainWindow& w) { return Json(bool(gtk_window_get_resizable(w.gtk_window()))); });
  // GTK 3 has no getter for this, so the answer comes from the window's configuration.
  query("window.isMinimizable", [](MainWindow& w) { return Json(w.config().minimizable); });
  query("window.isMaximizable", [](MainWindow& w) {
    // Both must hold: a window configured as maximizable still answers false while it cannot be
    // resized.
    return Json(w.config().maximizable && bool(gtk_window_get_resizable(w.gtk_window())));
  });
  query("window.isClosable", [](MainWindow& w) { return Json(bool(gtk_window_get_deletable(w.gtk_window()))); });

  action("window.minimize", [](MainWindow& w) { gtk_window_iconify(w.gtk_window()); });
  action("window.maximize", [](MainWindow& w) { gtk_window_maximize(w.gtk_window()); });
  action("window.unmaximize", [](MainWindow& w) { gtk_window_unmaximize(w.gtk_window()); });
  action("window.toggleMaximize", [](MainWindow& w) {
    // Decided by the window state at the time of the call, the same one window.isMaximized
    // reports.
    if (w.is(GDK_WINDOW_STATE_MAXIMIZED)) {
      gtk_window_unmaximize(w.gtk_window());
    } else {
      gtk_window_maximize(w.gtk_window());
    }
  });
  // A drag the page asks for after the button is already up is simply not started.
  action("window.startDragging", [](MainWindow& w) { w.begin_move_drag(); });
  // Registered directly because action() would answer only after the work is done. It also skips
  // the window check, so it answers ok and requests the exit even when the window is already gone.
  shell.register_operation("window.close", [&shell](const Json&, Reply reply) {
    // Answer first: the answer could not reach the page once the window is gone.
    reply.ok();
    // Runs once, when the main loop is next idle. It holds a bare pointer to the shell, which must
    // still exist then.
    g_idle_add(
        [](gpointer data) {
          static_cast<GtkAppShell*>(data)->request_exit();
          return G_SOURCE_REMOVE;
        },
        &shell);
  });
}

}  // namespace veldrane::shell::gtk
