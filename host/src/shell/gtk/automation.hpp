#pragma once
// WebDriver automation, only when the application was started with
// "--automation": WebKitWebDriver then drives the one existing view.

#include <webkit2/webkit2.h>

#include <functional>

namespace veldrane::shell::gtk {

// `view` answers the view that automation should drive (it must have been
// created with is-controlled-by-automation).
void allow_automation(WebKitWebContext* context, std::function<WebKitWebView*()> view);

}  // namespace veldrane::shell::gtk
