#pragma once
// The application shell on GTK 3 + WebKitGTK 4.1.

#include "shell/app_shell.hpp"
#include "shell/asset_table.hpp"
#include "shell/call_router.hpp"
#include "shell/event_queue.hpp"
#include "shell/gtk/main_window.hpp"
#include "shell/page_recovery.hpp"
#include "shell/rendering_path.hpp"

#include <webkit2/webkit2.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace veldrane::shell::gtk {

// Host events waiting for the main loop, and the view they go to. It lives for
// the whole process (agent threads may still emit while the host exits), so it
// is never freed.
class EventDelivery {
 public:
  EventDelivery();
  EventQueue queue;
  WebKitWebView* view = nullptr;  // main thread only; null once the view is gone

 private:
  static gboolean deliver(gpointer self);
  static void on_delivered(GObject* view, GAsyncResult* result, gpointer self);
};

class GtkAppShell final : public AppShell {
 public:
  // `start_environment`: what apply_rendering_environment set, taken back once the web process has started.
  GtkAppShell(ShellOptions options, RenderingPath rendering, std::vector<std::string> start_environment);
  ~GtkAppShell() override;

  void register_command(std::string name, CommandHandler handler) override;
  void register_operation(std::string name, FacilityHandler handler) override;
  void register_facilities() override;
  EventSink& events() override;
  void post_to_main(std::function<void()> task) override;
  void on_startup(std::function<void(ShellWindow*)> hook) override;
  void on_exit_requested(std::function<void()> hook) override;
  int run() override;

  // For the facilities; main thread only. Null before run() and after the window is gone.
  MainWindow* main_window() { return window_ && window_->gtk_window() ? window_.get() : nullptr; }
  WebKitWebView* view() const { return delivery_->view; }
  const ShellOptions& options() const { return options_; }

  // Asks the application to exit: remembers the window, runs the exit hook
  // (stopping the agent), then closes the window, which ends the event loop.
  void request_exit();
  // What must happen before the process goes away by other means (a restart):
  // the window state is saved and the exit hook runs.
  void prepare_to_leave();

 private:
  static gboolean on_delete(GtkWidget*, GdkEvent*, gpointer self);
  static void on_window_destroyed(GtkWidget*, gpointer self);
  static void on_view_destroyed(GtkWidget*, gpointer self);
  static void on_view_close(WebKitWebView*, gpointer self);
  static void on_web_process_terminated(WebKitWebView*, WebKitWebProcessTerminationReason, gpointer self);
  static gboolean on_terminate_signal(gpointer self);
  static gboolean on_script_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                                    gpointer self);

  WebKitWebContext* create_web_context();
  WebKitUserContentManager* create_bridge();
  WebKitWebView* create_web_view();

  ShellOptions options_;
  RenderingPath rendering_;
  std::vector<std::string> start_environment_;
  PageRecovery page_recovery_;
  EventDelivery* delivery_;
  CallRouter router_;
  AssetTable assets_;
  std::function<void(ShellWindow*)> startup_hook_;
  std::function<void()> exit_hook_;
  bool exiting_ = false;

  WebKitWebContext* context_ = nullptr;
  WebKitUserContentManager* content_manager_ = nullptr;
  std::unique_ptr<MainWindow> window_;
};

}  // namespace veldrane::shell::gtk
