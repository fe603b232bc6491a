// Loaded by the engine into the web process from the host's web extensions
// folder: collects the page's garbage when the host asks for it.
//
// The engine sizes its heap for throughput, so the dead renders of a long
// streamed answer, or of a thread that was let go, can stay resident for
// minutes. The page knows when much has just died; it asks the host, and the
// host sends this page a message.

#include <JavaScriptCore/JavaScript.h>
#include <dlfcn.h>
#include <malloc.h>
#include <webkit2/webkit-web-extension.h>

#include "shell/gtk/web_extension/page_collector_message.hpp"

namespace {

using CollectNow = void (*)(JSContextRef);
using ReleaseFreeMemory = void (*)();

// Engine entry points that are exported but not in its public headers, looked
// up by name so that an engine without them only loses what they add.
template <typename Function>
Function engine_function(const char* name) {
  return reinterpret_cast<Function>(dlsym(RTLD_DEFAULT, name));
}

void collect(WebKitWebPage* page) {
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  JSGlobalContextRef context = webkit_frame_get_javascript_global_context(webkit_web_page_get_main_frame(page));
  G_GNUC_END_IGNORE_DEPRECATIONS
  if (!context) return;
  // A full collection and sweep on the spot; without it, the public call asks
  // for a full collection soon.
  static const auto collect_now = engine_function<CollectNow>("JSSynchronousGarbageCollectForDebugging");
  if (collect_now) {
    collect_now(context);
  } else {
    JSGarbageCollect(context);
  }
  // What the sweep freed goes back to the system rather than waiting in the
  // engine's allocator, and the C heap (fonts, drawing) gives back its free pages.
  static const auto release_free = engine_function<ReleaseFreeMemory>("_ZN3WTF27releaseFastMallocFreeMemoryEv");
  if (release_free) release_free();
  malloc_trim(0);
}

gboolean on_message(WebKitWebPage* page, WebKitUserMessage* message, gpointer) {
  if (g_strcmp0(webkit_user_message_get_name(message), veldrane::shell::gtk::kCollectGarbageMessage) != 0) {
    return FALSE;
  }
  collect(page);
  webkit_user_message_send_reply(message, webkit_user_message_new(veldrane::shell::gtk::kCollectGarbageMessage, nullptr));
  return TRUE;
}

void on_page_created(WebKitWebExtension*, WebKitWebPage* page, gpointer) {
  g_signal_connect(page, "user-message-received", G_CALLBACK(on_message), nullptr);
}

}  // namespace

extern "C" G_MODULE_EXPORT void webkit_web_extension_initialize(WebKitWebExtension* extension) {
  g_signal_connect(extension, "page-created", G_CALLBACK(on_page_created), nullptr);
}
