#pragma once

#include <webkit2/webkit2.h>

#include "shell/rendering_path.hpp"

namespace veldrane::shell::gtk {

// The web context's memory pressure settings for a rendering path, or null for
// the engine's defaults. The caller owns the settings.
WebKitMemoryPressureSettings* web_memory_pressure(RenderingPath path);

}  // namespace veldrane::shell::gtk
