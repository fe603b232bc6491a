// dialog.open / dialog.save: the system's file chooser, modal to the window.
// The answer comes when the user has chosen; the main loop keeps running.

#include "shell/dialog_options.hpp"
#include "shell/gtk/facilities.hpp"
#include "shell/gtk/gtk_app_shell.hpp"

#include <filesystem>
#include <memory>

namespace veldrane::shell::gtk {

namespace {

namespace fs = std::filesystem;

// Carries the request from show_dialog() to on_response(), which takes ownership and frees it.
struct OpenDialog {
  DialogOptions options;
  Reply reply;
};

// Follows default_path as far as it exists. Saving to /home/me/new.txt when there is no such file
// opens /home/me with new.txt as the name; opening the same path just opens /home/me. A failed
// file system test counts as "no" and does not throw, because of the error_code overloads.
void start_at(GtkFileChooser* chooser, const DialogOptions& options) {
  if (!options.default_path || options.default_path->empty()) return;
  const fs::path path(*options.default_path);
  std::error_code ec;
  // Tested before the parent is tried: /home/me/docs must open docs itself, not /home/me with
  // "docs" as the name.
  if (fs::is_directory(path, ec)) {
    gtk_file_chooser_set_current_folder(chooser, path.c_str());
    return;
  }
  // A file to open is preselected; an existing file to save over goes on below, as folder plus
  // name.
  if (!options.save && fs::is_regular_file(path, ec)) {
    gtk_file_chooser_set_filename(chooser, path.c_str());
    return;
  }
  if (path.has_parent_path() && fs::is_directory(path.parent_path(), ec)) {
    gtk_file_chooser_set_current_folder(chooser, path.parent_path().c_str());
  }
  if (options.save && path.has_filename()) gtk_file_chooser_set_current_name(chooser, path.filename().c_str());
}

// Any response other than accept, such as cancel, answers null through ok(): the caller sees a
// result, not an error.
void on_response(GtkNativeDialog* dialog, gint response, gpointer data) {
  std::unique_ptr<OpenDialog> call(static_cast<OpenDialog*>(data));
  Json result = nullptr;
  if (response == GTK_RESPONSE_ACCEPT) {
    GSList* files = gtk_file_chooser_get_filenames(GTK_FILE_CHOOSER(dialog));
    Json paths = Json::array();
    for (GSList* it = files; it; it = it->next) paths.push_back(static_cast<const char*>(it->data));
    g_slist_free_full(files, g_free);
    // The shape follows the request and not the count: with `multiple`, one chosen file is still
    // an array of one.
    if (call->options.multiple) {
      result = std::move(paths);
    } else if (!paths.empty()) {
      result = paths.front();
    }
  }
  call->reply.ok(std::move(result));
  // Drops the reference that show_dialog() got on creating the dialog and that kept it alive until
  // now.
  g_object_unref(dialog);
}

void show_dialog(GtkWindow* parent, DialogOptions options, Reply reply) {
  const GtkFileChooserAction action = options.save        ? GTK_FILE_CHOOSER_ACTION_SAVE
                                      : options.directory ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER
                                                          : GTK_FILE_CHOOSER_ACTION_OPEN;
  const std::string title = options.title.value_or(options.save        ? "Save"
                                                   : options.directory ? "Open Folder"
                                                                       : "Open");
  GtkFileChooserNative* dialog = gtk_file_chooser_native_new(title.c_str(), parent, action, nullptr, nullptr);
  auto* chooser = GTK_FILE_CHOOSER(dialog);
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog), TRUE);
  gtk_file_chooser_set_local_only(chooser, TRUE);
  gtk_file_chooser_set_select_multiple(chooser, options.multiple && !options.save);
  gtk_file_chooser_set_do_overwrite_confirmation(chooser, options.save);
  start_at(chooser, options);
  for (const auto& filter : options.filters) {
    GtkFileFilter* gtk_filter = gtk_file_filter_new();
    gtk_file_filter_set_name(gtk_filter, filter.name.c_str());
    for (const auto& extension : filter.extensions) {
      gtk_file_filter_add_pattern(gtk_filter, extension_glob(extension).c_str());
    }
    gtk_file_chooser_add_filter(chooser, gtk_filter);  // takes the floating filter
  }
  // Moves `options` away, so everything above that reads it has to stay above.
  auto* call = new OpenDialog{std::move(options), std::move(reply)};
  g_signal_connect(dialog, "response", G_CALLBACK(on_response), call);
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
}

// The window is looked up at each call and not at registration, since main_window() is null before
// run() and after the window is gone; the dialog then has no parent.
FacilityHandler dialog_operation(GtkAppShell& shell, bool save) {
  return [&shell, save](const Json& args, Reply reply) {
    auto options = parse_dialog_options(args, save);
    if (!options) return reply.fail(options.error());
    MainWindow* window = shell.main_window();
    show_dialog(window ? window->gtk_window() : nullptr, std::move(options.value()), std::move(reply));
  };
}

}  // namespace

void register_dialog_facility(GtkAppShell& shell) {
  shell.register_operation("dialog.open", dialog_operation(shell, false));
  shell.register_operation("dialog.save", dialog_operation(shell, true));
}

}  // namespace veldrane::shell::gtk
