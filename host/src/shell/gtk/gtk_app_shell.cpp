#include "shell/gtk/gtk_app_shell.hpp"

#include "shell/app_identity.hpp"
#include "shell/gtk/automation.hpp"
#include "shell/gtk/content_scheme.hpp"
#include "shell/gtk/context_menu.hpp"
#include "shell/gtk/facilities.hpp"
#include "shell/gtk/main_loop.hpp"
#include "shell/gtk/memory_pressure.hpp"
#include "shell/gtk/navigation_policy.hpp"
#include "shell/gtk/web_extension/page_collector_message.hpp"
#include "shell/gtk/web_sandbox.hpp"
#include "platform/paths.hpp"
#include "shell/rendering_path.hpp"
#include "shell/window_config.hpp"

#include <glib-unix.h>

#include <csignal>
#include <cstdlib>

namespace veldrane::shell::gtk {

GtkAppShell::GtkAppShell(ShellOptions options, RenderingPath rendering, std::vector<std::string> start_environment)
    : options_(std::move(options)),
      rendering_(rendering),
      start_environment_(std::move(start_environment)),
      delivery_(new EventDelivery()),
      assets_(embedded_assets()) {}

GtkAppShell::~GtkAppShell() {
  window_.reset();
  if (content_manager_) g_object_unref(content_manager_);
  if (context_) g_object_unref(context_);
  // delivery_ stays: agent threads may still emit into it.
}

void GtkAppShell::register_command(std::string name, CommandHandler handler) {
  router_.add_command(std::move(name), std::move(handler));
}

void GtkAppShell::register_operation(std::string name, FacilityHandler handler) {
  router_.add_operation(std::move(name), std::move(handler));
}

void GtkAppShell::register_facilities() {
  register_common_facilities(*this);
  register_window_facility(*this);
  register_webview_facility(*this);
  register_dialog_facility(*this);
  register_opener_facility(*this);
  register_notification_facility(*this);
  register_process_facility(*this);
}

EventSink& GtkAppShell::events() { return delivery_->queue; }

void GtkAppShell::post_to_main(std::function<void()> task) { gtk::post_to_main(std::move(task)); }

void GtkAppShell::on_startup(std::function<void(ShellWindow*)> hook) { startup_hook_ = std::move(hook); }

void GtkAppShell::on_exit_requested(std::function<void()> hook) { exit_hook_ = std::move(hook); }

WebKitWebContext* GtkAppShell::create_web_context() {
  // Storage of the page (local storage, caches) per user, under the application's identifier.
  gchar* data_dir = g_build_filename(g_get_user_data_dir(), std::string(kAppIdentifier).c_str(), nullptr);
  gchar* cache_dir = g_build_filename(g_get_user_cache_dir(), std::string(kAppIdentifier).c_str(), nullptr);
  WebKitWebsiteDataManager* data = webkit_website_data_manager_new("base-data-directory", data_dir,
                                                                   "base-cache-directory", cache_dir, nullptr);
  g_free(data_dir);
  g_free(cache_dir);
  WebKitWebContext* context = nullptr;
  if (WebKitMemoryPressureSettings* pressure = web_memory_pressure(rendering_)) {
    context = WEBKIT_WEB_CONTEXT(
        g_object_new(WEBKIT_TYPE_WEB_CONTEXT, "website-data-manager", data, "memory-pressure-settings", pressure, nullptr));
    webkit_memory_pressure_settings_free(pressure);
  } else {
    context = webkit_web_context_new_with_website_data_manager(data);
  }
  g_object_unref(data);
  // Confined, the web process cannot reach the user's files or the session even if
  // something in the page went wrong. Only before the first web process starts.
  if (web_sandbox_usable()) webkit_web_context_set_sandbox_enabled(context, TRUE);
  // Our web extension (the page's garbage collector) lives beside the program;
  // without it the page only loses its collections.
  if (auto folder = platform::executable_dir()) {
    webkit_web_context_set_web_extensions_directory(context, (*folder / kWebExtensionsFolder).c_str());
  }
  register_content_scheme(context, assets_);
  if (options_.automation) allow_automation(context, [this] { return view(); });
  return context;
}

WebKitWebView* GtkAppShell::create_web_view() {
  WebKitSettings* settings = webkit_settings_new();
  webkit_settings_set_enable_developer_extras(settings, FALSE);
  webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
  webkit_settings_set_enable_back_forward_navigation_gestures(settings, FALSE);
  // Without a GPU the engine's compositor draws every frame of the whole window in
  // software; painting only what changed costs a fraction of that.
  if (rendering_ == RenderingPath::Software) {
    webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  }
  g_debug("rendering path: %s", to_string(rendering_));
  auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW,                                 //
                                            "web-context", context_,                              //
                                            "user-content-manager", content_manager_,             //
                                            "settings", settings,                                 //
                                            "is-controlled-by-automation", options_.automation,  //
                                            nullptr));
  g_object_unref(settings);
  apply_navigation_policy(view);
  suppress_context_menu(view);
  g_signal_connect(view, "close", G_CALLBACK(on_view_close), this);
  g_signal_connect(view, "web-process-terminated", G_CALLBACK(on_web_process_terminated), this);
  g_signal_connect(view, "destroy", G_CALLBACK(on_view_destroyed), this);
  return view;
}

int GtkAppShell::run() {
  context_ = create_web_context();
  content_manager_ = create_bridge();
  WebKitWebView* view = create_web_view();
  delivery_->view = view;

  window_ = std::make_unique<MainWindow>(kMainWindow, events(), window_state_file());
  window_->set_content(GTK_WIDGET(view));
  g_signal_connect(window_->gtk_window(), "delete-event", G_CALLBACK(on_delete), this);
  g_signal_connect(window_->gtk_window(), "destroy", G_CALLBACK(on_window_destroyed), this);
  g_unix_signal_add(SIGTERM, on_terminate_signal, this);
  g_unix_signal_add(SIGINT, on_terminate_signal, this);
  g_unix_signal_add(SIGHUP, on_terminate_signal, this);

  webkit_web_view_load_uri(view, std::string(kStartPage).c_str());
  // The web process is started by now, with the environment it needs.
  clear_rendering_environment(start_environment_);
  window_->show();
  if (startup_hook_) startup_hook_(main_window());

  gtk_main();
  return 0;
}

void GtkAppShell::prepare_to_leave() {
  if (auto* window = main_window()) window->save_state();
  if (exit_hook_) exit_hook_();
}

void GtkAppShell::request_exit() {
  if (exiting_) return;
  exiting_ = true;
  if (auto* window = main_window()) {
    window->save_state();
    // Gone from the screen at once, even while the agent gets its grace period.
    gtk_widget_hide(GTK_WIDGET(window->gtk_window()));
    gdk_display_flush(gdk_display_get_default());
  }
  if (exit_hook_) exit_hook_();
  if (auto* window = main_window()) {
    gtk_widget_destroy(GTK_WIDGET(window->gtk_window()));  // ends the loop through on_window_destroyed
  } else {
    gtk_main_quit();
  }
}

gboolean GtkAppShell::on_delete(GtkWidget*, GdkEvent*, gpointer self) {
  static_cast<GtkAppShell*>(self)->request_exit();
  return TRUE;  // the window is already closed
}

void GtkAppShell::on_window_destroyed(GtkWidget*, gpointer) { gtk_main_quit(); }

void GtkAppShell::on_view_destroyed(GtkWidget*, gpointer self) {
  static_cast<GtkAppShell*>(self)->delivery_->view = nullptr;
}

void GtkAppShell::on_view_close(WebKitWebView*, gpointer self) {
  // The page or the WebDriver session closed the view: that closes the application.
  static_cast<GtkAppShell*>(self)->request_exit();
}

namespace {

PageEnd page_end(WebKitWebProcessTerminationReason reason) {
  switch (reason) {
    case WEBKIT_WEB_PROCESS_CRASHED:
      return PageEnd::Crashed;
    case WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT:
      return PageEnd::MemoryLimit;
    case WEBKIT_WEB_PROCESS_TERMINATED_BY_API:
      break;
  }
  return PageEnd::OnPurpose;
}

}  // namespace

void GtkAppShell::on_web_process_terminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason,
                                            gpointer data) {
  auto* self = static_cast<GtkAppShell*>(data);
  // A batch the page was running is gone with it; the next goes to the new page.
  self->delivery_->queue.batch_taken();
  if (self->exiting_) return;
  const PageEnd end = page_end(reason);
  if (!self->page_recovery_.reload_after(end, PageRecovery::Clock::now())) {
    if (end != PageEnd::OnPurpose) g_warning("the page's web process ended again; not loading it again");
    return;
  }
  g_warning("the page's web process %s; loading the page again",
            end == PageEnd::Crashed ? "crashed" : "passed its memory limit");
  // A new web process, and the page starts over: the agent lives on in the host
  // and announces its tabs to the new page (the page's start asks it to).
  webkit_web_view_load_uri(view, std::string(kStartPage).c_str());
}

gboolean GtkAppShell::on_terminate_signal(gpointer self) {
  static_cast<GtkAppShell*>(self)->request_exit();
  return G_SOURCE_REMOVE;
}

}  // namespace veldrane::shell::gtk

namespace veldrane::shell {

Result<std::unique_ptr<AppShell>> create_app_shell(ShellOptions options) {
  using R = Result<std::unique_ptr<AppShell>>;
  g_set_prgname(std::string(kAppIdentifier).c_str());
  g_set_application_name(std::string(kProductName).c_str());
  RenderingFacts facts = rendering_facts();
  facts.automated = options.automation;
  const RenderingPath rendering = choose_rendering_path(facts);
  // Before the toolkit starts: it reads its part of the environment once.
  std::vector<std::string> start_environment = apply_rendering_environment(rendering);
  if (!gtk_init_check(nullptr, nullptr)) {
    const char* display = std::getenv("DISPLAY");
    return R::failure(std::string("cannot open the display ") +
                      (display && *display ? display : "(DISPLAY is not set)"));
  }
  return R::success(std::make_unique<gtk::GtkAppShell>(std::move(options), rendering, std::move(start_environment)));
}

}  // namespace veldrane::shell
