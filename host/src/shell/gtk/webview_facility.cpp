// webview.*: read-only queries of the one web view, the web inspector, and a
// collection of the page's garbage.

#include "shell/gtk/facilities.hpp"
#include "shell/gtk/gtk_app_shell.hpp"
#include "shell/gtk/web_extension/page_collector_message.hpp"

#include <memory>
#include <string>

namespace veldrane::shell::gtk {

namespace {

void on_collected(GObject* view, GAsyncResult* result, gpointer data) {
  std::unique_ptr<Reply> reply(static_cast<Reply*>(data));
  GError* error = nullptr;
  WebKitUserMessage* answer = webkit_web_view_send_message_to_page_finish(WEBKIT_WEB_VIEW(view), result, &error);
  if (answer) {
    if (g_object_is_floating(answer)) g_object_ref_sink(answer);
    g_object_unref(answer);
    return reply->ok();
  }
  std::string text = std::string("webview.collectGarbage: ") + (error ? error->message : "no answer");
  g_clear_error(&error);
  reply->fail(text);
}

}  // namespace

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
  // The engine sizes its heap for throughput: after a long streamed answer it
  // can hold hundreds of megabytes of dead renders for minutes. The page asks
  // at the quiet moments when much has just died; our web extension collects.
  shell.register_operation("webview.collectGarbage", [&shell](const Json&, Reply reply) {
    WebKitWebView* view = shell.view();
    if (!view) return reply.fail("webview.collectGarbage: the web view is gone");
    auto* pending = new Reply(std::move(reply));
    webkit_web_view_send_message_to_page(view, webkit_user_message_new(kCollectGarbageMessage, nullptr), nullptr,
                                         on_collected, pending);
  });
}

}  // namespace veldrane::shell::gtk
