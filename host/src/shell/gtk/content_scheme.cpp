/*
 * Serves the built-in files to the web view under the application's own scheme. A request is
 * looked up in the asset table on arrival; a miss is answered at once with a 404, and a hit is
 * decompressed in a worker thread by a GTask whose callback sends the reply. Found and missing
 * files are answered through one function, so both carry the same policy headers. Table entries
 * are passed along as bare pointers, so the table must outlive the context and its running tasks.
 */
#include "shell/gtk/content_scheme.hpp"

#include "shell/app_identity.hpp"
#include "shell/content_security_policy.hpp"
#include "shell/content_type.hpp"
#include "shell/gtk/content_request.hpp"

#include <libsoup/soup.h>

#include <string>

namespace veldrane::shell::gtk {

namespace {

// Borrows `body`: the stream takes its own reference, and the caller still has to release the one
// it holds.
void finish(WebKitURISchemeRequest* request, int status, const char* reason, std::string_view content_type,
            GBytes* body) {
  GInputStream* stream = g_memory_input_stream_new_from_bytes(body);
  WebKitURISchemeResponse* response =
      webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(body)));
  webkit_uri_scheme_response_set_status(response, status, reason);
  const std::string type(content_type);
  // The type is set bare here and in full below: "text/html; charset=utf-8" gives "text/html", and
  // a type without a semicolon is kept whole.
  webkit_uri_scheme_response_set_content_type(response, type.substr(0, type.find(';')).c_str());
  // Custom headers replace the response's own, so the type goes in again here.
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Content-Type", type.c_str());
  soup_message_headers_append(headers, "Content-Security-Policy", content_security_policy().c_str());
  soup_message_headers_append(headers, "X-Content-Type-Options", "nosniff");
  webkit_uri_scheme_response_set_http_headers(response, headers);  // takes the headers
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(stream);
}

void finish_not_found(WebKitURISchemeRequest* request) {
  static constexpr std::string_view kBody = "not found\n";
  GBytes* body = g_bytes_new_static(kBody.data(), kBody.size());
  finish(request, 404, "Not Found", "text/plain", body);
  g_bytes_unref(body);
}

// Decompression runs off the main thread; the request is answered back on it.
void decompress_in_thread(GTask* task, gpointer, gpointer entry_data, GCancellable*) {
  const auto* entry = static_cast<const AssetEntry*>(entry_data);
  auto bytes = decompress(*entry);
  if (!bytes) {
    // The "%s" keeps a percent sign in the error text from being read as a format.
    g_task_return_new_error(task, G_IO_ERROR, G_IO_ERROR_INVALID_DATA, "%s", bytes.error().c_str());
    return;
  }
  // The bytes point into this string without a copy, so it lives on the heap and is deleted with
  // the last reference to them.
  auto* owned = new std::string(std::move(bytes.value()));
  GBytes* body = g_bytes_new_with_free_func(owned->data(), owned->size(),
                                            [](gpointer s) { delete static_cast<std::string*>(s); }, owned);
  g_task_return_pointer(task, body, reinterpret_cast<GDestroyNotify>(g_bytes_unref));
}

void on_decompressed(GObject*, GAsyncResult* result, gpointer data) {
  auto* request = WEBKIT_URI_SCHEME_REQUEST(data);
  const auto* entry = static_cast<const AssetEntry*>(g_task_get_task_data(G_TASK(result)));
  GError* error = nullptr;
  auto* body = static_cast<GBytes*>(g_task_propagate_pointer(G_TASK(result), &error));
  if (body) {
    finish(request, 200, "OK", content_type_for(entry->path), body);
    g_bytes_unref(body);
  } else {
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
  }
  // Releases the reference taken in serve(), after success and failure alike.
  g_object_unref(request);
}

void serve(WebKitURISchemeRequest* request, gpointer data) {
  const auto& assets = *static_cast<const AssetTable*>(data);
  const auto path = built_in_request_path(webkit_uri_scheme_request_get_uri(request));
  const AssetEntry* entry = path ? assets.find(*path) : nullptr;
  if (!entry) return finish_not_found(request);

  // The extra reference keeps the request alive until the callback has answered it.
  GTask* task = g_task_new(nullptr, nullptr, on_decompressed, g_object_ref(request));
  g_task_set_task_data(task, const_cast<AssetEntry*>(entry), nullptr);
  g_task_run_in_thread(task, decompress_in_thread);
  // The running task holds its own reference, so this one can go now.
  g_object_unref(task);
}

}  // namespace

void register_content_scheme(WebKitWebContext* context, const AssetTable& assets) {
  const std::string scheme(kAppScheme);
  webkit_web_context_register_uri_scheme(context, scheme.c_str(), serve, const_cast<AssetTable*>(&assets), nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  // A secure context (clipboard, storage) that module scripts may load from.
  webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
}

}  // namespace veldrane::shell::gtk
