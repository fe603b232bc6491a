/*
 * Caps the main window at nine tenths of the monitor's logical size, giving a size only when that
 * is below the configured one.
 */
#include "shell/screen_fit.hpp"

#include "shell/window_config.hpp"

#include <algorithm>

namespace veldrane::shell {

std::optional<LogicalSize> small_screen_fit(const MonitorGeometry& monitor) {
  // Written as a negation so that a NaN scale is refused as well.
  if (!(monitor.scale > 0)) return std::nullopt;
  const double full_width = kMainWindow.inner_width;
  const double full_height = kMainWindow.inner_height;
  const double width = std::min(0.9 * (monitor.width_px / monitor.scale), full_width);
  const double height = std::min(0.9 * (monitor.height_px / monitor.scale), full_height);
  if (width < full_width || height < full_height) return LogicalSize{width, height};
  return std::nullopt;
}

}  // namespace veldrane::shell
