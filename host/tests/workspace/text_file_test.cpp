/*
 * Checks that text is written to a file exactly as given, replaces what was there, and fails with
 * the system's error text. Some tests go through the JSON command and one calls write_text
 * directly; the results are read back from real files in a temporary folder.
 */
#include "workspace/text_file.hpp"
#include "workspace/workspace_commands.hpp"

#include "test_files.hpp"

#include <gtest/gtest.h>

namespace veldrane::workspace {
namespace {

using test::TempFolder;
namespace fs = std::filesystem;
using namespace std::string_literals;

TEST(WriteTextFile, CreatesTheFileWithTheContent) {
  TempFolder dir;
  fs::path file = dir / "my export/naïve chat.md";
  fs::create_directory(dir / "my export");
  // The NUL inside must not end the text early, so the literal needs its s suffix.
  const std::string content = "# Chat\n\nhéllo 世界\n\0after a NUL\n"s;

  CommandResult result = write_text_file(Json{{"path", file.string()}, {"content", content}});
  ASSERT_TRUE(result.ok) << result.error;
  EXPECT_TRUE(result.value.is_null());
  EXPECT_EQ(test::read_file(file), content);
}

TEST(WriteTextFile, ReplacesTheWholeContentOfAnExistingFile) {
  TempFolder dir;
  test::write_file(dir / "export.md", std::string(10000, 'x'));

  // Going from 10000 bytes to 5 and then to 0 would leave old bytes behind if the file were not
  // cut to its new length.
  ASSERT_TRUE(write_text((dir / "export.md").string(), "short").ok);
  EXPECT_EQ(test::read_file(dir / "export.md"), "short");
  ASSERT_TRUE(write_text((dir / "export.md").string(), "").ok);
  EXPECT_EQ(test::read_file(dir / "export.md"), "");
}

// Missing parent folders are not created, and a plain file in the place of a folder keeps its
// content.
TEST(WriteTextFile, FailsWithTheSystemsTextAndCreatesNothing) {
  TempFolder dir;
  test::write_file(dir / "plain", "keep");
  const std::vector<std::pair<fs::path, std::string>> cases = {
      {dir / "missing folder/export.md", "write failed: No such file or directory"},
      {dir.path(), "write failed: Is a directory"},
      {dir / "plain/export.md", "write failed: Not a directory"},
      {"", "write failed: No such file or directory"},
  };
  for (const auto& [path, error] : cases) {
    CommandResult result = write_text_file(Json{{"path", path.string()}, {"content", "text"}});
    EXPECT_FALSE(result.ok) << path;
    EXPECT_EQ(result.error, error) << path;
  }
  EXPECT_FALSE(fs::exists(dir / "missing folder"));
  EXPECT_EQ(test::read_file(dir / "plain"), "keep");
}

}  // namespace
}  // namespace veldrane::workspace
