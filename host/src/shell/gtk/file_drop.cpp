/*
 * Takes file drags from other programs away from the web view and turns them into page events. A
 * drag passes through on_motion, on_leave and on_drop, and its data arrives later in on_data.
 * `over_` reduces repeated motion to one enter event, and `awaiting_` ties the data to the drop
 * that asked for it. Drags that are not ours are left to the web view's own handlers.
 */
#include "shell/gtk/file_drop.hpp"

#include "shell/dropped_files.hpp"
#include "shell/facility_operations.hpp"

#include <string>
#include <string_view>

namespace veldrane::shell::gtk {

namespace {

GdkAtom uri_list_target() { return gdk_atom_intern_static_string("text/uri-list"); }

// Drags that start inside the window (selected text, links) stay the web
// engine's business; only files from other programs are ours.
bool is_outside_file_drag(GdkDragContext* context) {
  if (gtk_drag_get_source_widget(context) != nullptr) return false;
  for (GList* target = gdk_drag_context_list_targets(context); target; target = target->next) {
    if (GDK_POINTER_TO_ATOM(target->data) == uri_list_target()) return true;
  }
  return false;
}

// A source offering copy and move gets copy; one that does not offer copy gets the action GTK
// suggests.
GdkDragAction copy_if_offered(GdkDragContext* context) {
  const GdkDragAction offered = gdk_drag_context_get_actions(context);
  if (offered & GDK_ACTION_COPY) return GDK_ACTION_COPY;
  return gdk_drag_context_get_suggested_action(context);
}

}  // namespace

FileDropTarget::FileDropTarget(GtkWidget* view, EventSink& events) : view_(view), events_(events) {
  // The view may be destroyed first; the weak pointer then nulls view_, and the destructor has
  // nothing to disconnect.
  g_object_add_weak_pointer(G_OBJECT(view_), reinterpret_cast<gpointer*>(&view_));
  // Ordinary handlers run before the web view's own (class and after)
  // handlers, so a drag handled here never reaches the web engine.
  g_signal_connect(view_, "drag-motion", G_CALLBACK(on_motion), this);
  g_signal_connect(view_, "drag-leave", G_CALLBACK(on_leave), this);
  g_signal_connect(view_, "drag-drop", G_CALLBACK(on_drop), this);
  g_signal_connect(view_, "drag-data-received", G_CALLBACK(on_data), this);
}

FileDropTarget::~FileDropTarget() {
  if (!view_) return;
  g_signal_handlers_disconnect_by_data(view_, this);
  g_object_remove_weak_pointer(G_OBJECT(view_), reinterpret_cast<gpointer*>(&view_));
}

gboolean FileDropTarget::on_motion(GtkWidget*, GdkDragContext* context, gint, gint, guint time, gpointer data) {
  auto* self = static_cast<FileDropTarget*>(data);
  if (!is_outside_file_drag(context)) return FALSE;
  if (!self->over_) {
    self->over_ = true;
    self->events_.emit(kWindowDragEnterEvent, "null");
  }
  gdk_drag_status(context, copy_if_offered(context), time);
  return TRUE;
}

void FileDropTarget::on_leave(GtkWidget* widget, GdkDragContext*, guint, gpointer data) {
  auto* self = static_cast<FileDropTarget*>(data);
  // GTK also leaves right before a drop; the page hides its veil either way.
  if (!self->over_) return;
  self->over_ = false;
  self->events_.emit(kWindowDragLeaveEvent, "null");
  // This signal has no return value, so unlike on_motion the handler must stop the emission itself
  // to keep the leave from the web view.
  g_signal_stop_emission_by_name(widget, "drag-leave");
}

gboolean FileDropTarget::on_drop(GtkWidget* widget, GdkDragContext* context, gint, gint, guint time,
                                 gpointer data) {
  auto* self = static_cast<FileDropTarget*>(data);
  if (!is_outside_file_drag(context)) return FALSE;
  // Set before the request, so that on_data can recognize the answer.
  self->awaiting_ = context;
  gtk_drag_get_data(widget, context, uri_list_target(), time);
  return TRUE;
}

void FileDropTarget::on_data(GtkWidget* widget, GdkDragContext* context, gint x, gint y,
                             GtkSelectionData* selection, guint, guint time, gpointer data) {
  auto* self = static_cast<FileDropTarget*>(data);
  // Data the web view requested for a drag of its own passes through untouched.
  if (context != self->awaiting_) return;
  self->awaiting_ = nullptr;
  g_signal_stop_emission_by_name(widget, "drag-data-received");
  std::vector<std::string> paths;
  const gint length = gtk_selection_data_get_length(selection);
  if (length > 0 && gtk_selection_data_get_target(selection) == uri_list_target()) {
    const auto* bytes = reinterpret_cast<const char*>(gtk_selection_data_get_data(selection));
    paths = paths_from_uri_list(std::string_view(bytes, static_cast<std::size_t>(length)));
  }
  // Success is reported only when at least one path came out, and FALSE tells the source not to
  // delete its data. The page gets its drop event either way, with an empty list if there were no
  // paths.
  gtk_drag_finish(context, !paths.empty(), FALSE, time);
  self->events_.emit(kWindowDropEvent, Json{{"paths", paths}, {"x", x}, {"y", y}}.dump());
}

}  // namespace veldrane::shell::gtk
