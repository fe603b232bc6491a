#pragma once
// Which border of a frameless window the pointer is on, for resizing by drag.

#include <optional>

namespace veldrane::shell {

enum class ResizeEdge { north_west, north, north_east, west, east, south_west, south, south_east };

// Width of the invisible grip along each border, logical pixels.
inline constexpr double kResizeBorder = 5;

// The edge under (x, y) in a window of width x height, or none inside it.
std::optional<ResizeEdge> resize_edge_at(double x, double y, double width, double height,
                                         double border = kResizeBorder);

}  // namespace veldrane::shell
