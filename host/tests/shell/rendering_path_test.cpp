/*
 * Checks the choice between accelerated and software rendering, the environment variables that go
 * with it, and the search for a usable render node. The choice is a table of facts and expected
 * paths, run as one test per row. The environment tests change the variables of the test process
 * itself, so their order of setting, clearing and unsetting matters. The render node tests point
 * the search at a temporary folder of ordinary files, so they need no graphics hardware.
 */
#include "shell/rendering_path.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>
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

// An explicit "software" or "gpu" wins over the machine's facts, while an unknown word such as
// "fast" counts as no request. The first six rows leave the fourth fact at its default. Setting it
// to true turns {false, false, ""} from Software to Accelerated, yet an explicit "software" still
// wins.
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

TEST(RenderingEnvironment, OnlyTheSoftwarePathTurnsOffTheGlSetUp) {
  using Env = std::vector<std::pair<std::string, std::string>>;
  // Copies each pair into owned strings, so the whole list can be compared at once, order
  // included.
  auto names = [](RenderingPath path) {
    Env env;
    for (const auto& [name, value] : rendering_environment(path)) env.emplace_back(name, value);
    return env;
  };
  EXPECT_EQ(names(RenderingPath::Software), (Env{{"GDK_GL", "disable"}, {"WEBKIT_DISABLE_DMABUF_RENDERER", "1"}}));
  EXPECT_TRUE(names(RenderingPath::Accelerated).empty());
}

TEST(RenderingEnvironment, AValueTheUserSetStaysAndOnlyWhatWasSetIsTakenBack) {
  // A user who turned the engine's DMA-BUF renderer back on keeps it; the rest is filled in.
  setenv("WEBKIT_DISABLE_DMABUF_RENDERER", "0", 1);
  // GDK_GL must start unset, whatever the calling shell exported. That leaves exactly one variable
  // for the call below to fill in and report.
  unsetenv("GDK_GL");
  const auto set = apply_rendering_environment(RenderingPath::Software);
  EXPECT_EQ(set, std::vector<std::string>{"GDK_GL"});
  EXPECT_STREQ(std::getenv("WEBKIT_DISABLE_DMABUF_RENDERER"), "0");
  EXPECT_STREQ(std::getenv("GDK_GL"), "disable");

  // Takes the list that the apply call returned, so a variable it left alone is not in the list
  // and survives.
  clear_rendering_environment(set);
  EXPECT_EQ(std::getenv("GDK_GL"), nullptr) << "programs started later do not inherit it";
  EXPECT_STREQ(std::getenv("WEBKIT_DISABLE_DMABUF_RENDERER"), "0") << "the user's own value stays";
  // The checks below expect both variables to be absent, so the value playing the user's has to go
  // first.
  unsetenv("WEBKIT_DISABLE_DMABUF_RENDERER");

  EXPECT_TRUE(apply_rendering_environment(RenderingPath::Accelerated).empty());
  EXPECT_EQ(std::getenv("GDK_GL"), nullptr);
  EXPECT_EQ(std::getenv("WEBKIT_DISABLE_DMABUF_RENDERER"), nullptr);
}

class RenderNodes : public testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes running at the same time out of each other's folder.
    dir_ = std::filesystem::temp_directory_path() / ("veldrane-dri-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  void touch(const char* name, mode_t mode) {
    auto path = dir_ / name;
    int fd = open(path.c_str(), O_CREAT | O_WRONLY, 0600);
    ASSERT_GE(fd, 0);
    close(fd);
    // Sets the exact bits, since the mode passed to open is reduced by the umask.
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
  // With mode 0 the entry is still listed under a matching name, so this passes only if the search
  // tries to access the node.
  touch("renderD128", 0);
  EXPECT_FALSE(has_usable_render_node(dir_.string()));
}

}  // namespace
}  // namespace veldrane::shell
