// The bridge between the page and the host, in both directions: calls from the
// page arrive through a script message handler that only an isolated script
// world of the top frame can reach; host events go to the page in batches.

#include "shell/access_control.hpp"
#include "shell/app_identity.hpp"
#include "shell/gtk/bridge_scripts.hpp"
#include "shell/gtk/gtk_app_shell.hpp"
#include "shell/gtk/main_loop.hpp"

namespace veldrane::shell::gtk {

namespace {

constexpr const char* kHandlerName = "veldrane";
constexpr const char* kBridgeWorld = "veldrane-bridge";
constexpr const char* kEventsSourceUri = "veldrane://localhost/__host_events.js";

}  // namespace

EventDelivery::EventDelivery()
    : queue([this] {
        // Any thread. One wake-up per batch, at idle priority: input and drawing
        // go first, and a burst of agent lines is delivered in few evaluations.
        g_idle_add_full(G_PRIORITY_DEFAULT_IDLE, deliver, this, nullptr);
      }) {}

gboolean EventDelivery::deliver(gpointer data) {
  auto* self = static_cast<EventDelivery*>(data);
  auto batch = self->queue.take_batch();
  if (batch.empty()) return G_SOURCE_REMOVE;
  if (!self->view) {
    self->queue.batch_taken();  // no page to take it: dropped
    return G_SOURCE_REMOVE;
  }
  const std::string script = delivery_script(batch);
  batch.clear();
  // Page world (no world name): the listeners live there. The answer comes once
  // the page has run the batch; only then does the next one go, so a page that
  // falls behind slows the agent down instead of piling events up in memory.
  webkit_web_view_evaluate_javascript(self->view, script.data(), static_cast<gssize>(script.size()), nullptr,
                                      kEventsSourceUri, nullptr, on_delivered, self);
  return G_SOURCE_REMOVE;
}

void EventDelivery::on_delivered(GObject* view, GAsyncResult* result, gpointer data) {
  GError* error = nullptr;
  // The value of a batch is undefined; a failure (a page reloaded or gone) still
  // counts as taken: those events have no page to reach.
  if (JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, &error)) {
    g_object_unref(value);
  }
  if (error) g_error_free(error);
  static_cast<EventDelivery*>(data)->queue.batch_taken();
}

WebKitUserContentManager* GtkAppShell::create_bridge() {
  WebKitUserContentManager* manager = webkit_user_content_manager_new();
  // The glue goes into the built-in content's top frame only.
  const char* const allow[] = {"veldrane://localhost/*", nullptr};
  WebKitUserScript* isolated = webkit_user_script_new_for_world(
      isolated_bridge_js.data(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME, WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START,
      kBridgeWorld, allow, nullptr);
  WebKitUserScript* page = webkit_user_script_new(page_bridge_js.data(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                  WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow, nullptr);
  webkit_user_content_manager_add_script(manager, isolated);
  webkit_user_content_manager_add_script(manager, page);
  webkit_user_script_unref(isolated);
  webkit_user_script_unref(page);
  g_signal_connect(manager, "script-message-with-reply-received::veldrane", G_CALLBACK(on_script_message), this);
  webkit_user_content_manager_register_script_message_handler_with_reply(manager, kHandlerName, kBridgeWorld);
  return manager;
}

gboolean GtkAppShell::on_script_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                                        gpointer data) {
  auto* self = static_cast<GtkAppShell*>(data);
  // Where the call comes from, as the shell sees it: the view's document.
  WebKitWebView* view = self->view();
  const char* uri = view ? webkit_web_view_get_uri(view) : nullptr;
  const std::string origin = origin_of(uri ? uri : "");

  JSCContext* context = JSC_CONTEXT(g_object_ref(jsc_value_get_context(value)));
  webkit_script_message_reply_ref(reply);
  auto answer = [context, reply](std::string text) {
    // JSON text: never holds a NUL byte.
    JSCValue* result = jsc_value_new_string(context, text.c_str());
    webkit_script_message_reply_return_value(reply, result);
    g_object_unref(result);
    webkit_script_message_reply_unref(reply);
    g_object_unref(context);
  };

  if (!jsc_value_is_string(value)) {
    self->router_.dispatch("", origin, answer);  // answered as a malformed call
    return TRUE;
  }
  gchar* text = jsc_value_to_string(value);
  self->router_.dispatch(text, origin, answer);
  g_free(text);
  return TRUE;
}

}  // namespace veldrane::shell::gtk
