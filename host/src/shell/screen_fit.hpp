#pragma once
// The small-screen fit applied to the main window at start.

#include <optional>

namespace veldrane::shell {

struct MonitorGeometry {
  double width_px;   // physical pixels
  double height_px;
  double scale;      // physical pixels per logical pixel
};

struct LogicalSize {
  double width;
  double height;
  bool operator==(const LogicalSize&) const = default;
};

// The inner size the window should take on this monitor (then centred), or none
// when it keeps its configured 1024 x 720.
std::optional<LogicalSize> small_screen_fit(const MonitorGeometry& monitor);

}  // namespace veldrane::shell
