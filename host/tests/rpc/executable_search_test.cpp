/*
 * Checks the steps of finding node on the PATH one at a time: building file names, splitting the
 * PATH, matching files, spotting store stubs and wording the error. The separator and the
 * extension list are passed in as arguments, so the Windows rules can be tested on other systems.
 * Only the last two tests touch real files.
 */
#include "rpc/executable_search.hpp"

#include "temp_dir.hpp"

#include <gtest/gtest.h>

namespace veldrane::rpc {
namespace {

using Names = std::vector<std::string>;

TEST(NamesToSearch, PathextRulesOfWindows) {
  const std::optional<Names> pathext = Names{".COM", ".EXE", ".BAT", ".CMD"};
  struct Case {
    const char* name;
    Names expected;
  } cases[] = {
      {"node.exe", {"node.exe"}},                                  // listed extension: unchanged
      {"node.EXE", {"node.EXE"}},                                  // compared without regard to case
      {"node", {"node.COM", "node.EXE", "node.BAT", "node.CMD"}},  // no extension: each appended
      {"node.js", {"node.js.COM", "node.js.EXE", "node.js.BAT", "node.js.CMD"}},
  };
  // In "node.js" the ".js" is not a listed extension, so it counts as part of the name and each
  // listed one is appended after it.
  for (const auto& c : cases) EXPECT_EQ(names_to_search(c.name, pathext), c.expected) << c.name;
  // Without an extension list the name is searched exactly as given.
  EXPECT_EQ(names_to_search("node", std::nullopt), Names{"node"});
  EXPECT_EQ(names_to_search("node.exe", std::nullopt), Names{"node.exe"});
}

TEST(SplitSearchPath, KeepsOrderAndDropsEmptyEntries) {
  EXPECT_EQ(split_search_path("/a:/b::/c:", ':'), (Names{"/a", "/b", "/c"}));
  // Only the given separator splits, so the colon after a drive letter stays in its entry.
  EXPECT_EQ(split_search_path("C:\\x;;D:\\y", ';'), (Names{"C:\\x", "D:\\y"}));
  EXPECT_EQ(split_search_path("", ':'), Names{});
}

TEST(StoreStub, MarkerAnywhereInTheLowerCasedPath) {
  EXPECT_TRUE(is_store_stub("C:\\Users\\me\\AppData\\Local\\Microsoft\\WindowsApps\\node.exe"));
  EXPECT_TRUE(is_store_stub("/home/me/WINDOWSAPPS/node"));
  // The marker may sit inside a longer folder name; it is not compared with whole path parts.
  EXPECT_TRUE(is_store_stub("/opt/mywindowsappsdir/node"));
  EXPECT_FALSE(is_store_stub("/usr/bin/node"));
  // A slash between the two words breaks the marker, so this is an ordinary path.
  EXPECT_FALSE(is_store_stub("/opt/windows/apps/node"));
}

TEST(NotFoundMessage, ExactTexts) {
  EXPECT_EQ(node_not_found_message({}),
            "node not found in PATH or only stub binaries present.\n"
            "Install Node 22 from nodejs.org and reopen Veldrane.");
  // Entries are joined with "; " and closed by one full stop. The flag adds the shim note after
  // the size.
  EXPECT_EQ(node_not_found_message({skipped_entry("/w/WindowsApps/node", 0, true), skipped_entry("/s/node", 99999, false)}),
            "node not found in PATH or only stub binaries present. Skipped: /w/WindowsApps/node (0 bytes, MS Store shim);"
            " /s/node (99999 bytes).\n"
            "Install Node 22 from nodejs.org and reopen Veldrane.");
}

TEST(FindExecutables, NameOrderThenPathOrderExecutableFilesOnly) {
  testing::TempDir dir;
  dir.file("one/node", 10, true);
  dir.file("two/node.exe", 10, true);
  dir.file("two/node", 10, true);
  dir.file("three/node", 10, false);  // not executable
  dir.folder("four/node");            // a folder, not a file
  // The absent folder in the middle must be passed over without ending the search, or the matches
  // in "two" would be lost.
  const Names folders = {(dir.path() / "one").string(), (dir.path() / "missing").string(),
                         (dir.path() / "two").string(), (dir.path() / "three").string(),
                         (dir.path() / "four").string()};
  // node.exe comes first although its folder is later; the two plain node files then follow in
  // folder order.
  std::vector<std::filesystem::path> expected = {dir.path() / "two/node.exe", dir.path() / "one/node",
                                                 dir.path() / "two/node"};
  EXPECT_EQ(find_executables({"node.exe", "node"}, folders), expected);
}

TEST(SizeOrZero, UnreadableCountsAsZero) {
  testing::TempDir dir;
  EXPECT_EQ(size_or_zero(dir.file("f", 12345)), 12345u);
  // A file whose size cannot be read therefore falls below a minimum size instead of raising an
  // error.
  EXPECT_EQ(size_or_zero(dir.path() / "absent"), 0u);
}

}  // namespace
}  // namespace veldrane::rpc
