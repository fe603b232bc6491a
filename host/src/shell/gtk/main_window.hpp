#pragma once
// The frameless main window: created from the window configuration, restored
// from and saved to the window-state file, resizable from invisible borders,
// and reporting its size, position and focus to the page.

#include "shell/app_shell.hpp"
#include "shell/gtk/file_drop.hpp"
#include "shell/window_config.hpp"
#include "shell/window_state.hpp"

#include <gtk/gtk.h>

#include <filesystem>
#include <memory>
#include <optional>

namespace veldrane::shell::gtk {

class MainWindow final : public ShellWindow {
 public:
  MainWindow(const WindowConfig& config, EventSink& events, std::optional<std::filesystem::path> state_file);
  ~MainWindow() override;
  MainWindow(const MainWindow&) = delete;
  MainWindow& operator=(const MainWindow&) = delete;

  GtkWindow* gtk_window() const { return window_; }
  const WindowConfig& config() const { return config_; }

  // Puts the web view in the window and gives it the resize borders.
  void set_content(GtkWidget* content);
  void show();
  void save_state();

  GdkWindowState state() const { return state_; }
  bool is(GdkWindowState flag) const { return (state_ & flag) != 0; }
  // Starts moving the window with the mouse button the page saw pressed; false
  // when no button is held any more.
  bool begin_move_drag();

  // ShellWindow
  std::optional<MonitorGeometry> current_monitor() override;
  bool set_inner_size(const LogicalSize& size) override;
  bool center() override;

 private:
  static gboolean on_configure(GtkWidget*, GdkEventConfigure*, gpointer self);
  static gboolean on_window_state(GtkWidget*, GdkEventWindowState*, gpointer self);
  static gboolean on_focus_in(GtkWidget*, GdkEventFocus*, gpointer self);
  static gboolean on_focus_out(GtkWidget*, GdkEventFocus*, gpointer self);
  static gboolean on_content_motion(GtkWidget*, GdkEventMotion*, gpointer self);
  static gboolean on_content_press(GtkWidget*, GdkEventButton*, gpointer self);
  static void on_destroy(GtkWidget*, gpointer self);

  void restore(const WindowState& saved);
  bool can_resize_by_border() const;
  void emit_resized();

  WindowConfig config_;
  EventSink& events_;
  std::optional<std::filesystem::path> state_file_;
  GtkWindow* window_ = nullptr;
  GtkWidget* content_ = nullptr;
  std::unique_ptr<FileDropTarget> file_drop_;
  GdkWindowState state_ = GdkWindowState(0);

  // The last size and position seen while neither maximized nor full screen:
  // what the state file keeps.
  WindowState normal_;
  int last_width_ = 0, last_height_ = 0, last_x_ = 0, last_y_ = 0;
  std::optional<LogicalSize> requested_size_;

  // The page starts window drags from a mouse press it has seen.
  guint press_button_ = 0;
  guint32 press_time_ = 0;
  GdkCursor* content_cursor_ = nullptr;  // the page's cursor while ours shows on a border
  bool border_cursor_ = false;
};

}  // namespace veldrane::shell::gtk
