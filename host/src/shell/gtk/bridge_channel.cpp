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
        post_to_main([this] { deliver(); });
      }) {}

void EventDelivery::deliver() {
  auto batch = queue.take_all();
  if (batch.empty() || !view) return;
  const std::string script = delivery_script(batch);
  // Page world (no world name): the listeners live there. Not waiting for the
  // page to finish earlier batches keeps batches small, which the page digests
  // faster than a few huge ones.
  webkit_web_view_evaluate_javascript(view, script.data(), static_cast<gssize>(script.size()), nullptr,
                                      kEventsSourceUri, nullptr, nullptr, nullptr);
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
