#pragma once
// Serves the built-in web content under veldrane://localhost/.

#include "shell/asset_table.hpp"

#include <webkit2/webkit2.h>

namespace veldrane::shell::gtk {

// `assets` must outlive the context.
void register_content_scheme(WebKitWebContext* context, const AssetTable& assets);

}  // namespace veldrane::shell::gtk
