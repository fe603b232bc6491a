#pragma once
// The bridge glue scripts, compiled in from page_bridge.js and isolated_bridge.js
// (see CMakeLists.txt). Each view is NUL-terminated.

#include <string_view>

namespace veldrane::shell::gtk {

extern const std::string_view page_bridge_js;
extern const std::string_view isolated_bridge_js;

}  // namespace veldrane::shell::gtk
