#include "shell/gtk/context_menu.hpp"

namespace veldrane::shell::gtk {

namespace {

// TRUE: handled, so WebKit shows nothing. Reached only when the page did not
// already prevent the DOM event; this is the guard that holds when it did not.
gboolean on_context_menu(WebKitWebView*, WebKitContextMenu*, GdkEvent*, WebKitHitTestResult*, gpointer) {
  return TRUE;
}

}  // namespace

void suppress_context_menu(WebKitWebView* view) {
  g_signal_connect(view, "context-menu", G_CALLBACK(on_context_menu), nullptr);
}

}  // namespace veldrane::shell::gtk
