// webview.*: read-only queries of the one web view, and the web inspector.

#include "shell/gtk/facilities.hpp"
#include "shell/gtk/gtk_app_shell.hpp"

namespace veldrane::shell::gtk {

void register_webview_facility(GtkAppShell& shell) {
  shell.register_operation("webview.list", [](const Json&, Reply reply) {
    reply.ok(Json::array({{{"label", "main"}}}));
  });
  shell.register_operation("webview.position", [&shell](const Json&, Reply reply) {
    WebKitWebView* view = shell.view();
    if (!view) return reply.fail("webview.position: the web view is gone");
    GtkAllocation box;
    gtk_widget_get_allocation(GTK_WIDGET(view), &box);
    reply.ok(Json{{"x", box.x}, {"y", box.y}});
  });
  shell.register_operation("webview.size", [&shell](const Json&, Reply reply) {
    WebKitWebView* view = shell.view();
    if (!view) return reply.fail("webview.size: the web view is gone");
    reply.ok(Json{{"width", gtk_widget_get_allocated_width(GTK_WIDGET(view))},
                  {"height", gtk_widget_get_allocated_height(GTK_WIDGET(view))}});
  });
  shell.register_operation("webview.toggleInspector", [&shell](const Json&, Reply reply) {
    WebKitWebView* view = shell.view();
    if (!view) return reply.fail("webview.toggleInspector: the web view is gone");
    // Developer extras stay off until someone asks for the inspector.
    webkit_settings_set_enable_developer_extras(webkit_web_view_get_settings(view), TRUE);
    WebKitWebInspector* inspector = webkit_web_view_get_inspector(view);
    if (webkit_web_inspector_get_web_view(inspector)) {
      webkit_web_inspector_close(inspector);
    } else {
      webkit_web_inspector_show(inspector);
    }
    reply.ok();
  });
}

}  // namespace veldrane::shell::gtk
