#pragma once
// The toolkit's own context menu (Back, Reload, Inspect…) never shows: a reload
// would drop the page's state, and the page draws every menu it offers itself.

#include <webkit2/webkit2.h>

namespace veldrane::shell::gtk {

void suppress_context_menu(WebKitWebView* view);

}  // namespace veldrane::shell::gtk
