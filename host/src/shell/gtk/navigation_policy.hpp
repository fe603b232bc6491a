#pragma once
// Keeps the web view on the built-in content: no navigation elsewhere, no new
// windows. Links leave through the opener facility instead.

#include <webkit2/webkit2.h>

namespace veldrane::shell::gtk {

void apply_navigation_policy(WebKitWebView* view);

}  // namespace veldrane::shell::gtk
