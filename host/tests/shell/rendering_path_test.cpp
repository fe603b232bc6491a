#include "shell/rendering_path.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <gtest/gtest.h>

namespace veldrane::shell {
namespace {

struct PathCase {
  const char* name;
  RenderingFacts facts;
  RenderingPath expected;
};

class ChooseRenderingPath : public testing::TestWithParam<PathCase> {};

TEST_P(ChooseRenderingPath, FollowsTheMachine) { EXPECT_EQ(choose_rendering_path(GetParam().facts), GetParam().expected); }

INSTANTIATE_TEST_SUITE_P(
    Machines, ChooseRenderingPath,
    testing::Values(PathCase{"Gpu", {true, false, ""}, RenderingPath::Accelerated},
                    PathCase{"NoRenderNode", {false, false, ""}, RenderingPath::Software},
                    PathCase{"MesaForcedSoftware", {true, true, ""}, RenderingPath::Software},
                    PathCase{"AskedForSoftwareOnGpu", {true, false, "software"}, RenderingPath::Software},
                    PathCase{"AskedForGpuWithoutNode", {false, false, "gpu"}, RenderingPath::Accelerated},
                    PathCase{"UnknownAskIgnored", {false, false, "fast"}, RenderingPath::Software},
                    PathCase{"AutomatedKeepsCompositing", {false, false, "", true}, RenderingPath::Accelerated},
                    PathCase{"AutomatedAskedForSoftware", {false, false, "software", true}, RenderingPath::Software}),
    [](const testing::TestParamInfo<PathCase>& info) { return std::string(info.param.name); });

class RenderNodes : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() / ("veldrane-dri-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  void touch(const char* name, mode_t mode) {
    auto path = dir_ / name;
    int fd = open(path.c_str(), O_CREAT | O_WRONLY, 0600);
    ASSERT_GE(fd, 0);
    close(fd);
    chmod(path.c_str(), mode);
  }
  std::filesystem::path dir_;
};

TEST_F(RenderNodes, OnlyAnOpenableRenderNodeCounts) {
  EXPECT_FALSE(has_usable_render_node(dir_.string())) << "empty folder";
  touch("card0", 0600);
  EXPECT_FALSE(has_usable_render_node(dir_.string())) << "a display-only card is no render node";
  touch("renderD128", 0600);
  EXPECT_TRUE(has_usable_render_node(dir_.string()));
  EXPECT_FALSE(has_usable_render_node((dir_ / "missing").string()));
}

TEST_F(RenderNodes, ARenderNodeThisUserCannotOpenDoesNotCount) {
  if (geteuid() == 0) GTEST_SKIP() << "root opens any file";
  touch("renderD128", 0);
  EXPECT_FALSE(has_usable_render_node(dir_.string()));
}

}  // namespace
}  // namespace veldrane::shell
