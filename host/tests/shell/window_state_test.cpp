/*
 * Checks that window records survive saving and loading in a JSON file keyed by window name, and
 * that bad content never yields a wrong state. Each file test gets its own temporary root, writes
 * text by hand or through a save, then loads it back. The last test checks where the file lives,
 * by changing environment variables that it has to restore.
 */
#include "shell/window_state.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

namespace veldrane::shell {
namespace {

namespace fs = std::filesystem;

// Leaves every other field at its default, so comparing a loaded state with the result also checks
// those defaults.
WindowState sized(int width, int height) {
  WindowState state;
  state.width = width;
  state.height = height;
  return state;
}

class WindowStateFile : public testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "veldrane-window-state-XXXXXX").string();
    // mkdtemp writes the final name over the XXXXXX in place, which is why the pattern is a
    // mutable string and is copied to root_ only afterwards.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    // The parent folder is deliberately not created here, so the first save has to make it.
    file_ = root_ / "dev.veldrane.desktop" / ".window-state.json";
  }
  void TearDown() override { fs::remove_all(root_); }
  void write(const std::string& text) {
    fs::create_directories(file_.parent_path());
    std::ofstream(file_) << text;
  }
  fs::path root_, file_;
};

TEST_F(WindowStateFile, RoundTripsEveryKindOfState) {
  WindowState state = sized(1100, 700);
  state.x = -20;
  state.y = 35;
  state.maximized = true;
  state.fullscreen = true;
  ASSERT_TRUE(save_window_state(file_, "main", state).ok());  // creates the folder
  EXPECT_EQ(load_window_state(file_, "main"), state);

  // Saved over the placed, maximized record above, so the comparison fails if an old position or
  // flag lingers in the file.
  WindowState unplaced = sized(480, 320);
  ASSERT_TRUE(save_window_state(file_, "main", unplaced).ok());
  EXPECT_EQ(load_window_state(file_, "main"), unplaced);
  // The += appends to the file name without a separator, giving ".window-state.json.tmp" in the
  // same folder.
  EXPECT_FALSE(fs::exists(fs::path(file_) += ".tmp"));
}

TEST_F(WindowStateFile, KeepsOtherWindowsRecords) {
  write(R"({"other": {"width": 800, "height": 600}})");
  ASSERT_TRUE(save_window_state(file_, "main", sized(1024, 720)).ok());
  EXPECT_EQ(load_window_state(file_, "other"), sized(800, 600));
  EXPECT_EQ(load_window_state(file_, "main"), sized(1024, 720));
}

TEST_F(WindowStateFile, ACorruptOrUnusableFileIsIgnored) {
  EXPECT_EQ(load_window_state(file_, "main"), std::nullopt);  // missing
  // The texts go from broken JSON, through valid JSON of the wrong shape, to records with sizes of
  // the wrong type or out of range. The last one is sound but belongs to another window.
  for (const char* text : {"", "{", "not json", "[]", "null", R"({"main": 3})", R"({"main": {}})",
                           R"({"main": {"width": "1024", "height": 720}})",
                           R"({"main": {"width": 1024.5, "height": 720}})",
                           R"({"main": {"width": 10, "height": 10}})",          // below the minimum size
                           R"({"main": {"width": 1024, "height": 99999999}})",  // no such screen
                           R"({"other": {"width": 1024, "height": 720}})"}) {
    write(text);
    EXPECT_EQ(load_window_state(file_, "main"), std::nullopt) << text;
  }
}

TEST_F(WindowStateFile, APartialRecordFallsBackPerField) {
  // Width and height are valid, so the record is kept. The text "yes" is not a boolean and falls
  // back to false, and the absent visible falls back to true.
  write(R"({"main": {"width": 900, "height": 500, "x": 10, "maximized": "yes", "fullscreen": true}})");
  auto state = load_window_state(file_, "main");
  ASSERT_TRUE(state);
  EXPECT_EQ(state->width, 900);
  EXPECT_FALSE(state->x);  // a position needs both coordinates
  EXPECT_FALSE(state->maximized);
  EXPECT_TRUE(state->fullscreen);
  EXPECT_TRUE(state->visible);
}

TEST_F(WindowStateFile, SavingOverACorruptFileReplacesIt) {
  write("{{{{ garbage");
  ASSERT_TRUE(save_window_state(file_, "main", sized(600, 400)).ok());
  EXPECT_EQ(load_window_state(file_, "main"), sized(600, 400));
}

// Writing the document back recurses once per level: a file nested 200,000 deep
// overflowed the stack when the window closed. It counts as corrupt instead.
TEST_F(WindowStateFile, SavingOverADeeplyNestedFileReplacesIt) {
  const std::string deep = std::string(200'000, '[') + std::string(200'000, ']');
  write(R"({"other": {"width": 800, "height": 600}, "junk": )" + deep + "}");
  ASSERT_TRUE(save_window_state(file_, "main", sized(600, 400)).ok());
  EXPECT_EQ(load_window_state(file_, "main"), sized(600, 400));
  // The junk makes the whole file count as corrupt, so the neighbouring record is lost as well,
  // unlike in the shallow case below.
  EXPECT_EQ(load_window_state(file_, "other"), std::nullopt);

  // A record nested as the host writes it is kept.
  write(R"({"other": {"width": 800, "height": 600, "extra": [[{"a": [1]}]]}})");
  ASSERT_TRUE(save_window_state(file_, "main", sized(600, 400)).ok());
  EXPECT_EQ(load_window_state(file_, "other"), sized(800, 600));
}

TEST_F(WindowStateFile, ASaveThatCannotWriteFailsWithAText) {
  std::ofstream(root_ / "blocker") << "a file where the folder should be";
  // The parent of the target is a regular file, so no folder can be made there. This fails for
  // root too, which a permission-based case would not.
  auto result = save_window_state(root_ / "blocker" / ".window-state.json", "main", sized(600, 400));
  EXPECT_FALSE(result.ok());
  EXPECT_FALSE(result.error().empty());
}

TEST(WindowStateLocation, IsUnderTheXdgConfigFolder) {
  const char* saved = std::getenv("XDG_CONFIG_HOME");
  // Copied before the first setenv, which may invalidate the pointer that getenv returned. From
  // then on saved only tells whether the variable existed.
  std::string before = saved ? saved : "";
  std::string home = std::getenv("HOME") ? std::getenv("HOME") : "";
  setenv("XDG_CONFIG_HOME", "/tmp/cfg", 1);
  EXPECT_EQ(window_state_file(), fs::path("/tmp/cfg/dev.veldrane.desktop/.window-state.json"));
  // A relative value is not a valid XDG folder: the home fallback applies.
  setenv("XDG_CONFIG_HOME", "relative", 1);
  setenv("HOME", "/home/someone", 1);
  EXPECT_EQ(window_state_file(), fs::path("/home/someone/.config/dev.veldrane.desktop/.window-state.json"));
  setenv("HOME", home.c_str(), 1);
  if (saved) setenv("XDG_CONFIG_HOME", before.c_str(), 1); else unsetenv("XDG_CONFIG_HOME");
}

}  // namespace
}  // namespace veldrane::shell
