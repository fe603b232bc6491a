#include "shell/gtk/memory_pressure.hpp"

namespace veldrane::shell::gtk {

// What a long answer leaves behind in the web process (the engine's caches,
// its allocator's half-empty pages) outlives the page's own collections (see
// the web extension): after New chat the process held about 100 MB over its
// start for good. The engine's memory pressure handler lets it go once the
// process's footprint passes a threshold.
//
// On the software path the process starts at about 65 MB private, and a long
// thread on screen, once released, sits near 110 MB. Caches go past a third of
// the limit (85 MB): that brings New chat back to within a few MB of the start.
// Everything the engine can let go goes only past 154 MB: that includes the
// page's compiled script, which the page then compiles again as it runs.
// With a long thread on screen the caches are let go at each look;
// once every ten seconds that costs little at rest (0.9-1.5% of a core against
// 0.7-1.2% without the handler; every five seconds, with a higher first
// threshold, cost 2-3%). The accelerated path's footprint depends on the GPU's
// driver; there the engine's defaults stay.
constexpr guint kMemoryLimitMb = 256;
constexpr double kConservativeFraction = 0.33;
constexpr double kStrictFraction = 0.6;
constexpr double kPollSeconds = 10;

WebKitMemoryPressureSettings* web_memory_pressure(RenderingPath path) {
  if (path != RenderingPath::Software) return nullptr;
  WebKitMemoryPressureSettings* settings = webkit_memory_pressure_settings_new();
  webkit_memory_pressure_settings_set_memory_limit(settings, kMemoryLimitMb);
  // The strict fraction first: each setter refuses a value on the wrong side of
  // the other's current one (the conservative must stay below the strict).
  webkit_memory_pressure_settings_set_strict_threshold(settings, kStrictFraction);
  webkit_memory_pressure_settings_set_conservative_threshold(settings, kConservativeFraction);
  webkit_memory_pressure_settings_set_poll_interval(settings, kPollSeconds);
  return settings;
}

}  // namespace veldrane::shell::gtk
