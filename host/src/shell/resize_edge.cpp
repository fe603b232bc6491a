/*
 * Maps a pointer position to the side or corner it grips, testing corners before sides so that a
 * corner wins wherever both match.
 */
#include "shell/resize_edge.hpp"

namespace veldrane::shell {

std::optional<ResizeEdge> resize_edge_at(double x, double y, double width, double height, double border) {
  // Corners get a longer grip along each side so they are easy to catch.
  const double corner = border * 3;
  const bool left = x < border, right = x >= width - border;
  const bool top = y < border, bottom = y >= height - border;
  const bool near_left = x < corner, near_right = x >= width - corner;
  const bool near_top = y < corner, near_bottom = y >= height - corner;
  // With a border of 5 in a 1024-wide window a corner reaches 15 along each side: (12, 3) is
  // north_west, while (20, 3) falls through to north.
  if ((top && near_left) || (left && near_top)) return ResizeEdge::north_west;
  if ((top && near_right) || (right && near_top)) return ResizeEdge::north_east;
  if ((bottom && near_left) || (left && near_bottom)) return ResizeEdge::south_west;
  if ((bottom && near_right) || (right && near_bottom)) return ResizeEdge::south_east;
  if (top) return ResizeEdge::north;
  if (bottom) return ResizeEdge::south;
  if (left) return ResizeEdge::west;
  if (right) return ResizeEdge::east;
  return std::nullopt;
}

}  // namespace veldrane::shell
