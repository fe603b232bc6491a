/*
 * Checks that the cleanup of pasted images deletes regular files more than a day old and leaves
 * everything else in place. Most tests call clean_pasted_images directly with a fixed time; the
 * last one starts it in the background and waits for the effect.
 */
#include "shell/pasted_image_cleanup.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/time.h>

#include <cstdlib>
#include <fstream>

namespace veldrane::shell {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Gives each test a temporary root of its own with the image folder inside, which leaves room for
// files beside that folder that must survive.
class PastedImageCleanup : public testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the final name over the X characters, so it needs a writable string, and the
    // path is taken from it afterwards.
    std::string pattern = (fs::temp_directory_path() / "veldrane-cleanup-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    folder_ = root_ / "veldrane-pasted-images";
    fs::create_directory(folder_);
    // Taken once, so that file ages and the cleanup are measured from the same moment.
    now_ = std::chrono::system_clock::now();
  }
  void TearDown() override { fs::remove_all(root_); }

  fs::path file(const fs::path& path) {
    std::ofstream(path) << "png";
    return path;
  }
  // Sets the modification time (of a link itself, not its target).
  void age(const fs::path& path, std::chrono::seconds age) {
    // Fractions of a second are dropped, which does no harm: the test ages, 23h and 25h, lie an
    // hour from the limit.
    const auto when = std::chrono::duration_cast<std::chrono::seconds>((now_ - age).time_since_epoch()).count();
    timeval times[2] = {{when, 0}, {when, 0}};
    ASSERT_EQ(lutimes(path.c_str(), times), 0) << path;
  }

  fs::path root_, folder_;
  std::chrono::system_clock::time_point now_;
};

TEST_F(PastedImageCleanup, DeletesRegularFilesOlderThanADayOnly) {
  auto fresh = file(folder_ / "fresh.png");
  auto day_old_minus = file(folder_ / "23h.png");
  auto day_old_plus = file(folder_ / "25h.png");
  auto ancient = file(folder_ / "ancient.jpg");
  auto sub = folder_ / "sub";
  fs::create_directory(sub);
  auto inside_sub = file(sub / "old-inside.png");
  age(day_old_minus, 23h);
  age(day_old_plus, 25h);
  age(ancient, 24h * 400);
  age(inside_sub, 25h);
  // Must come after the file inside is created, since adding an entry sets the folder's own time
  // to now.
  age(sub, 24h * 400);

  clean_pasted_images(folder_, now_);

  EXPECT_TRUE(fs::exists(fresh));
  EXPECT_TRUE(fs::exists(day_old_minus));
  EXPECT_FALSE(fs::exists(day_old_plus));
  EXPECT_FALSE(fs::exists(ancient));
  // Sub-folders are neither removed nor entered.
  EXPECT_TRUE(fs::exists(sub));
  EXPECT_TRUE(fs::exists(inside_sub));
}

TEST_F(PastedImageCleanup, LeavesSymbolicLinksAndTheirTargetsAlone) {
  auto outside = file(root_ / "outside-old.png");
  age(outside, 25h * 10);
  auto link_to_old = folder_ / "link-to-old.png";
  fs::create_symlink(outside, link_to_old);
  // The link itself is made old too, so it survives because it is a link and not because it is
  // new.
  age(link_to_old, 25h * 10);
  auto dangling = folder_ / "dangling.png";
  fs::create_symlink(root_ / "missing.png", dangling);
  age(dangling, 25h * 10);

  clean_pasted_images(folder_, now_);

  EXPECT_TRUE(fs::is_symlink(link_to_old));
  EXPECT_TRUE(fs::exists(outside));
  // exists() follows links and would report false for this one even though it is still there.
  EXPECT_TRUE(fs::is_symlink(dangling));
}

TEST_F(PastedImageCleanup, AMissingFolderOrAClockNearTheEpochDoesNothing) {
  clean_pasted_images(root_ / "does-not-exist", now_);  // must simply return

  auto old = file(folder_ / "old.png");
  age(old, 25h);
  // At 86399s, one second short of a day, the limit of now minus 24h would fall before the epoch.
  // Wrapped around in unsigned arithmetic, it would make every file look old.
  clean_pasted_images(folder_, std::chrono::system_clock::time_point(std::chrono::seconds(86399)));
  EXPECT_TRUE(fs::exists(old));
}

TEST_F(PastedImageCleanup, RunsOnItsOwnThread) {
  auto old = file(folder_ / "old.png");
  age(old, 25h);
  start_pasted_image_cleanup(folder_);
  // Polls for up to 5 seconds (500 times 10ms), since the file's disappearance is the only sign of
  // progress the test has; it stops as soon as the file is gone.
  for (int i = 0; i < 500 && fs::exists(old); ++i) std::this_thread::sleep_for(10ms);
  EXPECT_FALSE(fs::exists(old));
}

}  // namespace
}  // namespace veldrane::shell
