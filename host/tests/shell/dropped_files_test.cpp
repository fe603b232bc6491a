/*
 * Checks how a dropped text/uri-list becomes local paths: entries are split by line, filtered by
 * scheme and host, unescaped and kept in their order. An entry that does not fit is left out
 * without an error, and the others still come through.
 */
#include "shell/dropped_files.hpp"

#include <gtest/gtest.h>

namespace veldrane::shell {
namespace {

using Paths = std::vector<std::string>;

TEST(DroppedFiles, LocalFileUrisBecomePathsInOrder) {
  EXPECT_EQ(paths_from_uri_list("file:///home/me/a.txt\r\nfile:///tmp/b%20c.png\r\n"),
            (Paths{"/home/me/a.txt", "/tmp/b c.png"}));
  // Some sources end the last line without CRLF, or use bare LF.
  EXPECT_EQ(paths_from_uri_list("file:///a\nfile:///b"), (Paths{"/a", "/b"}));
}

TEST(DroppedFiles, HostFormsThatNameThisMachine) {
  // An empty host, localhost and the short form without // all mean this machine, and the scheme
  // is matched in any case.
  EXPECT_EQ(paths_from_uri_list("file://localhost/srv/x\r\nfile:/short/form\r\nFILE:///upper\r\n"),
            (Paths{"/srv/x", "/short/form", "/upper"}));
}

TEST(DroppedFiles, DecodesEscapesIntoUtf8Names) {
  // Each of the two characters is three escaped bytes, so validity as UTF-8 can be judged only
  // after unescaping.
  EXPECT_EQ(paths_from_uri_list("file:///tmp/%E4%B8%AD%E6%96%87.md\r\n"), (Paths{"/tmp/中文.md"}));
  EXPECT_EQ(paths_from_uri_list("file:///tmp/100%25.txt\r\n"), (Paths{"/tmp/100%.txt"}));
}

TEST(DroppedFiles, LeavesOutWhatIsNotALocalPath) {
  struct Case {
    const char* list;
    const char* why;
  };
  // Each list holds nothing usable, so the result must be empty; why is printed if a path slips
  // through.
  for (auto [list, why] : {Case{"# a comment\r\n", "comment line"},
                           Case{"\r\n   \r\n", "blank lines"},
                           Case{"https://example.com/a.png\r\n", "another scheme"},
                           Case{"file://server/share/a.txt\r\n", "a file on another machine"},
                           Case{"file://server\r\n", "a host without a path"},
                           Case{"file:///tmp/bad%2\r\n", "cut-off escape"},
                           Case{"file:///tmp/bad%zz\r\n", "escape that is not hex"},
                           Case{"file:///tmp/nul%00name\r\n", "NUL inside the name"},
                           Case{"file:///tmp/%FF%FE\r\n", "a name that is not UTF-8"},
                           Case{"file:relative/path\r\n", "no absolute path"}}) {
    EXPECT_EQ(paths_from_uri_list(list), Paths{}) << why;
  }
}

TEST(DroppedFiles, GoodEntriesSurviveBadNeighbours) {
  EXPECT_EQ(paths_from_uri_list("https://x.org/\r\nfile:///ok\r\n#c\r\nfile:///tmp/%zz\r\nfile:///ok2?x=1#f\r\n"),
            (Paths{"/ok", "/ok2"}));
}

}  // namespace
}  // namespace veldrane::shell
