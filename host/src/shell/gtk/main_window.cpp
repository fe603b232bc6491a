/*
 * Wraps the GTK top-level window: it applies the configuration and then the saved state, reports
 * size, position and focus to the page as events, and lets an undecorated window be moved and
 * resized from inside its content. The signal handlers keep a running record (window state, last
 * geometry, last button press) that the public methods read later. `normal_` holds the geometry of
 * the window while it floats freely, which is what gets saved. Once GTK destroys the window,
 * on_destroy nulls the pointer and the methods that check it do nothing.
 */
#include "shell/gtk/main_window.hpp"

#include "shell/facility_operations.hpp"
#include "shell/resize_edge.hpp"

#include <algorithm>
#include <cmath>

namespace veldrane::shell::gtk {

namespace {

GdkWindowEdge to_gdk(ResizeEdge edge) {
  switch (edge) {
    case ResizeEdge::north_west: return GDK_WINDOW_EDGE_NORTH_WEST;
    case ResizeEdge::north: return GDK_WINDOW_EDGE_NORTH;
    case ResizeEdge::north_east: return GDK_WINDOW_EDGE_NORTH_EAST;
    case ResizeEdge::west: return GDK_WINDOW_EDGE_WEST;
    case ResizeEdge::east: return GDK_WINDOW_EDGE_EAST;
    case ResizeEdge::south_west: return GDK_WINDOW_EDGE_SOUTH_WEST;
    case ResizeEdge::south: return GDK_WINDOW_EDGE_SOUTH;
    case ResizeEdge::south_east: return GDK_WINDOW_EDGE_SOUTH_EAST;
  }
  // Reached only by a value outside the enumerators.
  return GDK_WINDOW_EDGE_SOUTH_EAST;
}

const char* cursor_name(ResizeEdge edge) {
  switch (edge) {
    case ResizeEdge::north_west: return "nw-resize";
    case ResizeEdge::north: return "n-resize";
    case ResizeEdge::north_east: return "ne-resize";
    case ResizeEdge::west: return "w-resize";
    case ResizeEdge::east: return "e-resize";
    case ResizeEdge::south_west: return "sw-resize";
    case ResizeEdge::south: return "s-resize";
    case ResizeEdge::south_east: return "se-resize";
  }
  return "default";
}

// A saved position is used only when the window would land on a monitor that
// still exists; otherwise it could open out of reach.
bool on_some_monitor(int x, int y, int width, int height) {
  GdkDisplay* display = gdk_display_get_default();
  if (!display) return false;
  for (int i = 0, n = gdk_display_get_n_monitors(display); i < n; ++i) {
    GdkRectangle area;
    gdk_monitor_get_workarea(gdk_display_get_monitor(display, i), &area);
    // Overlap of window and work area on each axis; it is negative when they are apart. On a
    // 1920x1080 area at 0,0, a window 1000 wide at x = 1850 shows min(2850, 1920) - 1850 = 70
    // pixels and is rejected, while at x = 1800 it shows 120 and passes if its height does too.
    const int visible_w = std::min(x + width, area.x + area.width) - std::max(x, area.x);
    const int visible_h = std::min(y + height, area.y + area.height) - std::max(y, area.y);
    // Enough of the window to grab it again.
    if (visible_w >= 100 && visible_h >= 50) return true;
  }
  return false;
}

}  // namespace

MainWindow::MainWindow(const WindowConfig& config, EventSink& events, std::optional<std::filesystem::path> state_file)
    : config_(config), events_(events), state_file_(std::move(state_file)) {
  window_ = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
  gtk_window_set_title(window_, std::string(config.title).c_str());
  gtk_window_set_decorated(window_, config.decorated);
  gtk_window_set_resizable(window_, config.resizable);
  gtk_window_set_deletable(window_, config.closable);
  gtk_window_set_keep_above(window_, config.always_on_top);
  gtk_window_set_keep_below(window_, config.always_below);
  gtk_window_set_skip_taskbar_hint(window_, config.skip_taskbar);
  gtk_window_set_accept_focus(window_, TRUE);
  GdkGeometry hints{};
  hints.min_width = config.min_width;
  hints.min_height = config.min_height;
  gtk_window_set_geometry_hints(window_, nullptr, &hints, GDK_HINT_MIN_SIZE);
  gtk_window_set_default_size(window_, config.inner_width, config.inner_height);
  gtk_window_set_position(window_, config.centered ? GTK_WIN_POS_CENTER : GTK_WIN_POS_NONE);
  if (config.maximized) gtk_window_maximize(window_);
  if (config.fullscreen) gtk_window_fullscreen(window_);

  // Seeds the record, so that a save before the first configure event stores the configured size
  // and not an unset one.
  normal_.width = config.inner_width;
  normal_.height = config.inner_height;
  normal_.decorated = config.decorated;
  // Comes after the configuration so that saved values win; with no saved state the window stays
  // as configured.
  if (state_file_) {
    if (auto saved = load_window_state(*state_file_, config.label)) restore(*saved);
  }

  gtk_widget_add_events(GTK_WIDGET(window_), GDK_STRUCTURE_MASK | GDK_FOCUS_CHANGE_MASK);
  g_signal_connect(window_, "configure-event", G_CALLBACK(on_configure), this);
  g_signal_connect(window_, "window-state-event", G_CALLBACK(on_window_state), this);
  g_signal_connect(window_, "focus-in-event", G_CALLBACK(on_focus_in), this);
  g_signal_connect(window_, "focus-out-event", G_CALLBACK(on_focus_out), this);
  g_signal_connect(window_, "destroy", G_CALLBACK(on_destroy), this);
}

MainWindow::~MainWindow() {
  // The drop target goes first, while the view it is connected to still exists.
  file_drop_.reset();
  if (content_cursor_) g_object_unref(content_cursor_);
  if (window_) {
    // Disconnected before the destroy below, which would otherwise call on_destroy on an object
    // already being torn down.
    g_signal_handlers_disconnect_by_data(window_, this);
    if (content_) g_signal_handlers_disconnect_by_data(content_, this);
    gtk_widget_destroy(GTK_WIDGET(window_));
  }
}

// The saved width and height are those of the floating window, even if it was closed maximized.
// They are set as the default size first and maximizing comes last, so un-maximizing has a size to
// return to.
void MainWindow::restore(const WindowState& saved) {
  normal_ = saved;
  gtk_window_set_default_size(window_, saved.width, saved.height);
  if (saved.x && saved.y && on_some_monitor(*saved.x, *saved.y, saved.width, saved.height)) {
    gtk_window_set_position(window_, GTK_WIN_POS_NONE);
    gtk_window_move(window_, *saved.x, *saved.y);
  } else {
    // Forgets the unusable position, so that it is not saved again; the placement chosen by the
    // configuration stays in force.
    normal_.x = normal_.y = std::nullopt;
  }
  gtk_window_set_decorated(window_, saved.decorated);
  if (saved.maximized) gtk_window_maximize(window_);
  if (saved.fullscreen) gtk_window_fullscreen(window_);
  // A window restored hidden could never be shown again: the page may not show
  // it, and nothing else would. It opens visible, as configured.
}

// The window takes over the widget and destroys it with itself; content_ is only borrowed.
void MainWindow::set_content(GtkWidget* content) {
  content_ = content;
  gtk_container_add(GTK_CONTAINER(window_), content);
  // Without these masks GDK need not deliver the motion and presses that the border handling
  // relies on.
  gtk_widget_add_events(content, GDK_POINTER_MOTION_MASK | GDK_BUTTON_PRESS_MASK);
  // Connected before the web view's own handlers, so a press on a border never reaches the page.
  g_signal_connect(content, "motion-notify-event", G_CALLBACK(on_content_motion), this);
  g_signal_connect(content, "button-press-event", G_CALLBACK(on_content_press), this);
  file_drop_ = std::make_unique<FileDropTarget>(content, events_);
}

void MainWindow::show() {
  if (!window_) return;
  gtk_widget_show_all(GTK_WIDGET(window_));
  // Presenting asks for focus, so it is left out when the window is configured to open without it.
  if (config_.focused) gtk_window_present(window_);
}

// Combines the floating geometry with the flags of this moment: a window of 1000x700 that is now
// maximized to 1920x1080 is saved as 1000x700 plus `maximized`. Does nothing once the window is
// destroyed, so it has to be called before that.
void MainWindow::save_state() {
  if (!window_ || !state_file_) return;
  WindowState state = normal_;
  state.maximized = is(GDK_WINDOW_STATE_MAXIMIZED);
  state.fullscreen = is(GDK_WINDOW_STATE_FULLSCREEN);
  state.visible = gtk_widget_get_visible(GTK_WIDGET(window_));
  state.decorated = gtk_window_get_decorated(window_);
  // Failing to remember the window is not worth bothering anyone about.
  (void)save_window_state(*state_file_, config_.label, state);
}

// Continues the last press recorded by on_content_press as a window move. The request can arrive
// after the button was let go, and press_button_ is not cleared on release, so the pointer is
// asked which buttons are down now. False means that no drag was started.
bool MainWindow::begin_move_drag() {
  if (!window_ || press_button_ == 0) return false;
  GdkWindow* gdk_window = gtk_widget_get_window(GTK_WIDGET(window_));
  if (!gdk_window) return false;
  GdkDevice* pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_window_get_display(gdk_window)));
  GdkModifierType mask = GdkModifierType(0);
  gdk_window_get_device_position(gdk_window, pointer, nullptr, nullptr, &mask);
  // The button masks are consecutive bits: button 1 shifts by 0 and button 3 by 2, which gives
  // GDK_BUTTON3_MASK. GDK has such masks for buttons 1 to 5 only, hence the range check.
  const guint held = GDK_BUTTON1_MASK << (press_button_ - 1);
  if (press_button_ > 5 || !(mask & held)) return false;
  gint root_x = 0, root_y = 0;
  gdk_device_get_position(pointer, nullptr, &root_x, &root_y);
  gtk_window_begin_move_drag(window_, static_cast<gint>(press_button_), root_x, root_y, press_time_);
  return true;
}

std::optional<MonitorGeometry> MainWindow::current_monitor() {
  if (!window_) return std::nullopt;
  GdkWindow* gdk_window = gtk_widget_get_window(GTK_WIDGET(window_));
  if (!gdk_window) return std::nullopt;
  GdkMonitor* monitor = gdk_display_get_monitor_at_window(gdk_window_get_display(gdk_window), gdk_window);
  if (!monitor) return std::nullopt;
  GdkRectangle geometry;
  gdk_monitor_get_geometry(monitor, &geometry);
  // A monitor of 1920x1080 logical pixels at scale 2 is reported as 3840x2160 with scale 2.
  const int scale = gdk_monitor_get_scale_factor(monitor);
  // GDK measures monitors in logical pixels already; report the physical size.
  return MonitorGeometry{double(geometry.width) * scale, double(geometry.height) * scale, double(scale)};
}

bool MainWindow::set_inner_size(const LogicalSize& size) {
  // Written as "not at least 1" so that NaN, for which every comparison is false, is refused as
  // well.
  if (!window_ || !(size.width >= 1) || !(size.height >= 1)) return false;
  // gtk_window_resize only asks for the size; center() needs to know it before on_configure sees
  // it arrive.
  requested_size_ = size;
  gtk_window_resize(window_, static_cast<int>(std::lround(size.width)), static_cast<int>(std::lround(size.height)));
  return true;
}

bool MainWindow::center() {
  if (!window_) return false;
  GdkWindow* gdk_window = gtk_widget_get_window(GTK_WIDGET(window_));
  if (!gdk_window) return false;
  GdkMonitor* monitor = gdk_display_get_monitor_at_window(gdk_window_get_display(gdk_window), gdk_window);
  if (!monitor) return false;
  GdkRectangle area;
  gdk_monitor_get_workarea(monitor, &area);
  int width = 0, height = 0;
  gtk_window_get_size(window_, &width, &height);
  // A resize just asked for has not happened yet; centre the size it will have.
  if (requested_size_) {
    width = static_cast<int>(std::lround(requested_size_->width));
    height = static_cast<int>(std::lround(requested_size_->height));
  }
  // The work area's origin counts on a second monitor: with area.x = 1920, a width of 1920 and a
  // window 1000 wide, x becomes 1920 + 460 = 2380. A window larger than the area gets a negative
  // offset and sticks out on both sides.
  gtk_window_move(window_, area.x + (area.width - width) / 2, area.y + (area.height - height) / 2);
  return true;
}

// Asked by both the motion and the press handler, so the resize cursor and the resize itself
// appear under the same conditions.
bool MainWindow::can_resize_by_border() const {
  return window_ && gtk_window_get_resizable(window_) && !gtk_window_get_decorated(window_) &&
         !is(GdkWindowState(GDK_WINDOW_STATE_MAXIMIZED | GDK_WINDOW_STATE_FULLSCREEN | GDK_WINDOW_STATE_TILED));
}

// Reads the stored size and state, so callers must update last_width_, last_height_ or state_
// first.
void MainWindow::emit_resized() {
  events_.emit(kWindowResizedEvent, Json{{"width", last_width_},
                                         {"height", last_height_},
                                         {"maximized", is(GDK_WINDOW_STATE_MAXIMIZED)}}
                                        .dump());
}

gboolean MainWindow::on_configure(GtkWidget*, GdkEventConfigure*, gpointer data) {
  auto* self = static_cast<MainWindow*>(data);
  // Asks the window and not the event, whose size can include client-side decorations; these
  // values are the ones gtk_window_resize and gtk_window_move take back.
  int width = 0, height = 0, x = 0, y = 0;
  gtk_window_get_size(self->window_, &width, &height);
  gtk_window_get_position(self->window_, &x, &y);
  if (!self->is(GdkWindowState(GDK_WINDOW_STATE_MAXIMIZED | GDK_WINDOW_STATE_FULLSCREEN |
                               GDK_WINDOW_STATE_ICONIFIED | GDK_WINDOW_STATE_TILED))) {
    self->normal_.width = width;
    self->normal_.height = height;
    self->normal_.x = x;
    self->normal_.y = y;
  }
  // Configure events also come when nothing relevant changed. Comparing with the last values,
  // before they are overwritten, means a pure move sends no resize event and a pure resize no move
  // event.
  const bool resized = width != self->last_width_ || height != self->last_height_;
  const bool moved = x != self->last_x_ || y != self->last_y_;
  self->last_width_ = width;
  self->last_height_ = height;
  self->last_x_ = x;
  self->last_y_ = y;
  if (resized) {
    // The size has changed, so center() goes back to measuring the real window.
    self->requested_size_.reset();
    self->emit_resized();
  }
  if (moved) self->events_.emit(kWindowMovedEvent, Json{{"x", x}, {"y", y}}.dump());
  // FALSE lets GTK's own handler run, which lays out the content for the new size.
  return FALSE;
}

gboolean MainWindow::on_window_state(GtkWidget*, GdkEventWindowState* event, gpointer data) {
  auto* self = static_cast<MainWindow*>(data);
  // Stored before emit_resized(), which reads `maximized` from it.
  self->state_ = event->new_window_state;
  // Maximizing may not change the size (already as large), but the page's
  // maximize button must follow it either way.
  if (event->changed_mask & (GDK_WINDOW_STATE_MAXIMIZED | GDK_WINDOW_STATE_FULLSCREEN)) self->emit_resized();
  return FALSE;
}

gboolean MainWindow::on_focus_in(GtkWidget*, GdkEventFocus*, gpointer data) {
  static_cast<MainWindow*>(data)->events_.emit(kWindowFocusEvent, R"({"focused":true})");
  // GtkWindow's own focus handling still has to run, so the event is passed on; the same holds for
  // on_focus_out.
  return FALSE;
}

gboolean MainWindow::on_focus_out(GtkWidget*, GdkEventFocus*, gpointer data) {
  static_cast<MainWindow*>(data)->events_.emit(kWindowFocusEvent, R"({"focused":false})");
  return FALSE;
}

// Shows a resize cursor while the pointer is over a border and puts the page's cursor back
// afterwards. TRUE keeps border motion from the web view, which could otherwise set its own cursor
// over this one.
gboolean MainWindow::on_content_motion(GtkWidget* widget, GdkEventMotion* event, gpointer data) {
  auto* self = static_cast<MainWindow*>(data);
  GdkWindow* target = gtk_widget_get_window(widget);
  if (!target) return FALSE;
  std::optional<ResizeEdge> edge;
  if (self->can_resize_by_border()) {
    edge = resize_edge_at(event->x, event->y, gtk_widget_get_allocated_width(widget),
                          gtk_widget_get_allocated_height(widget));
  }
  if (edge) {
    // Only on entering the border: on later motion the current cursor is already a resize cursor,
    // and keeping that would lose the page's. GDK only lends the cursor, so a reference is taken.
    if (!self->border_cursor_) {
      // Keep the page's cursor to put back when the pointer leaves the border.
      GdkCursor* current = gdk_window_get_cursor(target);
      if (self->content_cursor_) g_object_unref(self->content_cursor_);
      self->content_cursor_ = current ? GDK_CURSOR(g_object_ref(current)) : nullptr;
      self->border_cursor_ = true;
    }
    GdkCursor* cursor = gdk_cursor_new_from_name(gdk_window_get_display(target), cursor_name(*edge));
    gdk_window_set_cursor(target, cursor);
    // The GDK window holds its own reference. The cursor is null when the name is not available,
    // and the window then uses its parent's cursor.
    if (cursor) g_object_unref(cursor);
    return TRUE;
  }
  // Also runs when the window stops being resizable by its border, for instance on being
  // maximized, at the next motion. A null content_cursor_ is valid and means the inherited cursor.
  if (self->border_cursor_) {
    gdk_window_set_cursor(target, self->content_cursor_);
    self->border_cursor_ = false;
  }
  return FALSE;
}

gboolean MainWindow::on_content_press(GtkWidget* widget, GdkEventButton* event, gpointer data) {
  auto* self = static_cast<MainWindow*>(data);
  // A double click arrives as two plain presses plus an extra GDK_2BUTTON_PRESS event; the extra
  // one is left to the page and not recorded.
  if (event->type != GDK_BUTTON_PRESS) return FALSE;
  // Recorded for every button and position, before the border test, because begin_move_drag()
  // starts from presses that went on to the page.
  self->press_button_ = event->button;
  self->press_time_ = event->time;
  if (event->button != GDK_BUTTON_PRIMARY || !self->can_resize_by_border()) return FALSE;
  auto edge = resize_edge_at(event->x, event->y, gtk_widget_get_allocated_width(widget),
                             gtk_widget_get_allocated_height(widget));
  if (!edge) return FALSE;
  // Root coordinates are needed here, while the edge test above uses those relative to the widget.
  // From here on the window manager runs the drag.
  gtk_window_begin_resize_drag(self->window_, to_gdk(*edge), static_cast<gint>(event->button),
                               static_cast<gint>(event->x_root), static_cast<gint>(event->y_root), event->time);
  return TRUE;
}

void MainWindow::on_destroy(GtkWidget*, gpointer data) {
  auto* self = static_cast<MainWindow*>(data);
  // GTK destroys the content along with the window, so both pointers go; the destructor then
  // leaves the window alone.
  self->window_ = nullptr;
  self->content_ = nullptr;
}

}  // namespace veldrane::shell::gtk
