/*
 * Checks which border or corner a pointer position grips in a window of 1000 by 800, or that it
 * grips none.
 */
#include "shell/resize_edge.hpp"

#include <gtest/gtest.h>

namespace veldrane::shell {
namespace {

TEST(ResizeEdge, BordersAndCornersOfA1000x800Window) {
  struct Case {
    double x, y;
    std::optional<ResizeEdge> edge;
  };
  using E = ResizeEdge;
  // The grip is 5 wide: 4.9 is on the west border and 5 is not. A corner reaches further along the
  // border than the grip is deep, so 14,2 is north_west but 16,2 is plain north. On the far side
  // 990,798 is south_east, 10 from the right edge.
  for (auto [x, y, edge] : {Case{500, 400, std::nullopt},  // inside
                            Case{5, 400, std::nullopt},    // first pixel past the grip
                            Case{0, 400, E::west},
                            Case{4.9, 400, E::west},
                            Case{999, 400, E::east},
                            Case{500, 0, E::north},
                            Case{500, 799, E::south},
                            Case{0, 0, E::north_west},
                            Case{14, 2, E::north_west},  // corners reach along the border
                            Case{2, 14, E::north_west},
                            Case{16, 2, E::north},
                            Case{999, 0, E::north_east},
                            Case{0, 799, E::south_west},
                            Case{999, 799, E::south_east},
                            Case{990, 798, E::south_east}}) {
    EXPECT_EQ(resize_edge_at(x, y, 1000, 800), edge) << x << "," << y;
  }
}

}  // namespace
}  // namespace veldrane::shell
