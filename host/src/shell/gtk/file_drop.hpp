#pragma once
// Files dragged onto the window from other programs: reported to the page as
// "window:drag-enter", "window:drag-leave" and "window:drop" {paths, x, y}
// instead of reaching the web engine, which would insert their URIs as text.

#include "shell/host_api.hpp"

#include <gtk/gtk.h>

namespace veldrane::shell::gtk {

class FileDropTarget final {
 public:
  FileDropTarget(GtkWidget* view, EventSink& events);
  ~FileDropTarget();
  FileDropTarget(const FileDropTarget&) = delete;
  FileDropTarget& operator=(const FileDropTarget&) = delete;

 private:
  static gboolean on_motion(GtkWidget*, GdkDragContext*, gint x, gint y, guint time, gpointer self);
  static void on_leave(GtkWidget*, GdkDragContext*, guint time, gpointer self);
  static gboolean on_drop(GtkWidget*, GdkDragContext*, gint x, gint y, guint time, gpointer self);
  static void on_data(GtkWidget*, GdkDragContext*, gint x, gint y, GtkSelectionData*, guint info, guint time,
                      gpointer self);

  GtkWidget* view_;
  EventSink& events_;
  bool over_ = false;                       // an outside file drag is over the view
  GdkDragContext* awaiting_ = nullptr;      // the drop whose data was asked for
};

}  // namespace veldrane::shell::gtk
