/*
 * Switches automation on for a web context and gives each session that starts the application's
 * name and version and a source for its view. One heap-allocated copy of the view function serves
 * both signals: the context's handler owns it, and the session's handler only borrows it.
 */
#include "shell/gtk/automation.hpp"

#include "shell/app_identity.hpp"

#include <cstdio>
#include <string>

namespace veldrane::shell::gtk {

namespace {

using ViewSource = std::function<WebKitWebView*()>;

WebKitWebView* on_create_web_view(WebKitAutomationSession*, gpointer source) {
  return (*static_cast<ViewSource*>(source))();
}

void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer source) {
  WebKitApplicationInfo* info = webkit_application_info_new();
  webkit_application_info_set_name(info, std::string(kProductName).c_str());
  unsigned major = 0, minor = 0, micro = 0;
  // Numbers that cannot be read stay 0, so "1.2" is reported as 1.2.0.
  std::sscanf(std::string(app_version()).c_str(), "%u.%u.%u", &major, &minor, &micro);
  webkit_application_info_set_version(info, static_cast<guint64>(major), static_cast<guint64>(minor),
                                      static_cast<guint64>(micro));
  webkit_automation_session_set_application_info(session, info);
  webkit_application_info_unref(info);
  g_signal_connect(session, "create-web-view", G_CALLBACK(on_create_web_view), source);
}

}  // namespace

void allow_automation(WebKitWebContext* context, std::function<WebKitWebView*()> view) {
  webkit_web_context_set_automation_allowed(context, TRUE);
  // Lives as long as the context, which lives as long as the process.
  auto* source = new ViewSource(std::move(view));
  // The closure's destroy function frees the copy together with this handler, so no session may
  // ask for a view after that.
  g_signal_connect_data(
      context, "automation-started", G_CALLBACK(on_automation_started), source,
      [](gpointer data, GClosure*) { delete static_cast<ViewSource*>(data); }, GConnectFlags(0));
}

}  // namespace veldrane::shell::gtk
