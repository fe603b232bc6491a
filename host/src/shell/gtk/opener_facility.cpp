// opener.*: web and mail links in the default browser or mail program, documents
// with their default application (never programs or launchers), and a file shown
// in the file manager.

#include "shell/gtk/dbus_call.hpp"
#include "shell/gtk/facilities.hpp"
#include "shell/gtk/gtk_app_shell.hpp"
#include "shell/opener_rules.hpp"

#include <filesystem>
#include <memory>

namespace veldrane::shell::gtk {

namespace {

// Checks what the page wants opened, then hands it to the desktop asynchronously. A Launch carries
// the operation name and the reply across that wait: launch_default allocates it, and on_launched
// takes it back and answers the page. Revealing a file first asks a file manager over the bus and
// falls back to launch_default on the parent folder.
struct Launch {
  std::string operation;
  Reply reply;
};

void on_launched(GObject*, GAsyncResult* result, gpointer data) {
  // Takes ownership of the Launch from launch_default, so it is freed on both the success and the
  // failure path.
  std::unique_ptr<Launch> launch(static_cast<Launch*>(data));
  GError* error = nullptr;
  if (g_app_info_launch_default_for_uri_finish(result, &error)) {
    launch->reply.ok();
  } else {
    launch->reply.fail(launch->operation + ": " + (error ? error->message : "cannot open"));
    if (error) g_error_free(error);
  }
}

// Starting the default application may take a moment; the main loop goes on.
void launch_default(const std::string& uri, std::string operation, Reply reply) {
  GdkAppLaunchContext* context = gdk_display_get_app_launch_context(gdk_display_get_default());
  g_app_info_launch_default_for_uri_async(uri.c_str(), G_APP_LAUNCH_CONTEXT(context), nullptr, on_launched,
                                          new Launch{std::move(operation), std::move(reply)});
  // Drops just this function's reference; the pending launch keeps its own.
  g_object_unref(context);
}

std::string file_uri(const std::string& path) {
  gchar* uri = g_filename_to_uri(path.c_str(), nullptr, nullptr);
  std::string result = uri ? uri : "";
  g_free(uri);
  return result;
}

// Null stands for both a missing key and a value of another type. The pointer leads into args, so
// it must not be kept for a callback that runs later.
const std::string* string_arg(const Json& args, const char* key) {
  auto it = args.find(key);
  return it != args.end() && it->is_string() ? &it->get_ref<const std::string&>() : nullptr;
}

}  // namespace

void register_opener_facility(GtkAppShell& shell) {
  shell.register_operation("opener.openUrl", [](const Json& args, Reply reply) {
    const std::string* url = string_arg(args, "url");
    if (!url) return reply.fail("opener.openUrl: url must be a string");
    OpenableUrl openable = url_to_open(*url);
    // A refused address comes back without a url, and its error text goes to the page as it is.
    if (!openable.url) return reply.fail(openable.error);
    launch_default(*openable.url, "opener.openUrl", std::move(reply));
  });

  shell.register_operation("opener.openPath", [](const Json& args, Reply reply) {
    const std::string* path = string_arg(args, "path");
    if (!path) return reply.fail("opener.openPath: path must be a string");
    // The order matters: the path text is checked before the file is touched, and launch_refusal
    // needs what inspect_file found.
    if (auto refusal = path_refusal("opener.openPath", *path)) return reply.fail(*refusal);
    std::string head;
    auto file = inspect_file(*path, head);
    if (!file) return reply.fail("opener.openPath: cannot inspect " + *path);
    if (auto refusal = launch_refusal("opener.openPath", *path, *file)) return reply.fail(*refusal);
    launch_default(file_uri(*path), "opener.openPath", std::move(reply));
  });

  shell.register_operation("opener.revealItemInDir", [](const Json& args, Reply reply) {
    const std::string* path = string_arg(args, "path");
    if (!path) return reply.fail("opener.revealItemInDir: path must be a string");
    if (auto refusal = path_refusal("opener.revealItemInDir", *path)) return reply.fail(*refusal);
    GVariantBuilder uris;
    g_variant_builder_init(&uris, G_VARIANT_TYPE("as"));
    // ShowItems takes a list of URIs; this one holds a single item.
    g_variant_builder_add(&uris, "s", file_uri(*path).c_str());
    // A file manager that selects the item; without one, its folder is opened.
    auto parent = file_uri(std::filesystem::path(*path).parent_path().string());
    auto pending = std::make_shared<Reply>(std::move(reply));
    dbus_call({"org.freedesktop.FileManager1", "/org/freedesktop/FileManager1", "org.freedesktop.FileManager1",
               "ShowItems"},
              g_variant_new("(ass)", &uris, ""), nullptr, 5000,
              [pending, parent](GVariant* answer, const std::string&) {
                // Any failed call, a timeout included, leads to the fallback. Its error is
                // dropped, and the page gets the result of opening the folder instead.
                if (answer) return pending->ok();
                // Moving the reply out is fine here because the success branch has already
                // returned, so it is answered once.
                launch_default(parent, "opener.revealItemInDir", std::move(*pending));
              });
  });
}

}  // namespace veldrane::shell::gtk
