/*
 * Checks walk_workspace_tree and the list_workspace_tree command against real files and folders
 * created in temporary directories. Several tests pass the walk's entries through outline, which
 * turns them into strings with the root cut off, so one comparison covers order, kind, depth and
 * path. Others read the entries directly where a count or a few names are enough. The
 * unreadable-folder test may run the walk in a child process and rebuild the same lines from a
 * pipe. The command tests pass root and depth as JSON and check the returned value or error text.
 */
#include "workspace/workspace_tree.hpp"
#include "workspace/workspace_commands.hpp"

#include "test_files.hpp"

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>

namespace veldrane::workspace {
namespace {

using test::TempFolder;
namespace fs = std::filesystem;

// "dir" or "file", depth and path relative to the root, as one line each, for readable diffs.
std::vector<std::string> outline(const std::vector<TreeEntry>& entries, const std::string& root) {
  std::vector<std::string> out;
  for (const auto& e : entries) {
    // rfind with start 0 can match only at the very beginning, so this is a prefix test; the
    // substr below relies on it.
    EXPECT_EQ(e.path.rfind(root, 0), 0u) << e.path;
    EXPECT_EQ(fs::path(e.path).filename().string(), e.name);
    out.push_back(std::string(e.is_dir ? "dir " : "file ") + std::to_string(e.depth) + " " +
                  e.path.substr(root.size()));
  }
  return out;
}

void make_dir(const fs::path& p) { fs::create_directories(p); }

TEST(WorkspaceTree, ListsFoldersFirstByBytesAndLeavesOutHiddenAndBuildNames) {
  TempFolder root;
  // "Build" and "outer" are near misses of the left-out "build" and "out": both must be listed, so
  // names match whole and by case.
  for (const char* d : {"b", "A", ".git", "node_modules", "dist", "build", "target", "out", "Build", "outer"}) {
    make_dir(root / d);
  }
  // "dist" is a plain file here, which shows that the build names are left out for files as well
  // as folders.
  for (const char* f : {"a.txt", "Z.txt", ".env", "dist", "_x"}) test::write_file(root / "files" / f, "");
  // Puts one file beside the folders. By bytes "a.txt" would come before "b", so finding it last
  // proves that folders go first.
  fs::rename(root / "files" / "a.txt", root / "a.txt");
  test::write_file(root / ".hidden/inside.txt", "");

  std::string r = root.path().string();
  EXPECT_EQ(outline(walk_workspace_tree(r, 0), r),
            (std::vector<std::string>{"dir 0 /A", "dir 0 /Build", "dir 0 /b", "dir 0 /files", "dir 0 /outer",
                                      "file 0 /a.txt"}));
  // One level deeper, the contents of "files" follow it directly, before "outer". "Z.txt" precedes
  // "_x" because byte 0x5A is below 0x5F.
  EXPECT_EQ(outline(walk_workspace_tree(r, 1), r),
            (std::vector<std::string>{"dir 0 /A", "dir 0 /Build", "dir 0 /b", "dir 0 /files", "file 1 /files/Z.txt",
                                      "file 1 /files/_x", "dir 0 /outer", "file 0 /a.txt"}));
}

TEST(WorkspaceTree, ListsDepthFirstWithPathsBuiltOnTheRootAsGiven) {
  TempFolder root;
  test::write_file(root / "src/b.ts", "");
  test::write_file(root / "src/a.ts", "");
  test::write_file(root / "src/lib/x.ts", "");
  test::write_file(root / "README.md", "");
  make_dir(root / "Zeta");

  const std::vector<std::string> expected = {"dir 0 /Zeta",        "dir 0 /src",   "dir 1 /src/lib",
                                             "file 2 /src/lib/x.ts", "file 1 /src/a.ts", "file 1 /src/b.ts",
                                             "file 0 /README.md"};
  std::string plain = root.path().string();
  EXPECT_EQ(outline(walk_workspace_tree(plain, 4), plain), expected);

  // A trailing separator is kept as given and not doubled.
  std::string slashed = plain + "/";
  auto entries = walk_workspace_tree(slashed, 4);
  ASSERT_FALSE(entries.empty());
  EXPECT_EQ(entries[0].path, slashed + "Zeta");
  // Index 3 follows Zeta, src and src/lib, so the slash given with the root must also survive
  // unchanged in nested paths.
  EXPECT_EQ(entries[3].path, slashed + "src/lib/x.ts");
}

TEST(WorkspaceTree, StopsAtTheDepthLimit) {
  TempFolder root;
  fs::path level = root.path();
  // Builds a single chain l0/l1/.../l7 with a file "f" in each folder, deeper than any case below
  // can reach.
  for (int d = 0; d <= 7; ++d) {
    level /= "l" + std::to_string(d);
    test::write_file(level / "f", "");
  }
  // Pairs of requested depth and deepest depth seen. Requests above 4 are held to 4, and the
  // largest 32-bit value guards against wrap-around. At depth 4 the count is 1 + 2 * 4 = 9
  // entries.
  const std::vector<std::pair<std::uint32_t, std::uint32_t>> cases = {
      {0, 0}, {1, 1}, {3, 3}, {4, 4}, {10, 4}, {std::numeric_limits<std::uint32_t>::max(), 4}};
  for (const auto& [max_depth, deepest] : cases) {
    auto entries = walk_workspace_tree(root.path().string(), max_depth);
    std::uint32_t seen = 0;
    for (const auto& e : entries) seen = std::max(seen, e.depth);
    EXPECT_EQ(seen, deepest) << "maxDepth " << max_depth;
    // Depth 0 holds only l0; every deeper level holds a folder and a file.
    EXPECT_EQ(entries.size(), 1u + 2u * deepest) << "maxDepth " << max_depth;
  }
}

TEST(WorkspaceTree, StopsAtTheEntryLimit) {
  TempFolder root;
  make_dir(root / "big");
  for (int i = 0; i < 5000; ++i) {
    char name[16];
    // Zero padding makes byte order agree with numeric order, so the name at a given position can
    // be predicted.
    std::snprintf(name, sizeof name, "f%04d", i);
    test::write_file(root / "big" / name, "");
  }
  test::write_file(root / "later.txt", "");

  auto entries = walk_workspace_tree(root.path().string(), 4);
  ASSERT_EQ(entries.size(), kTreeEntryLimit);
  EXPECT_EQ(entries[0].name, "big");
  EXPECT_EQ(entries[1].name, "f0000");
  // Entry 0 is the folder, so entry i is file i - 1. Ending at f0798 means 800 entries in all,
  // with the limit reached inside "big" and later.txt never listed.
  EXPECT_EQ(entries.back().name, "f0798");
}

TEST(WorkspaceTree, LeavesOutSymbolicLinks) {
  TempFolder root, elsewhere;
  test::write_file(elsewhere / "secret/file", "");
  test::write_file(root / "real.txt", "");
  fs::create_directory_symlink(elsewhere / "secret", root / "linked-dir");
  fs::create_symlink(root / "real.txt", root / "linked-file");
  // The target does not exist, so this link must be passed over without making the walk fail.
  fs::create_symlink(root / "gone", root / "dangling");

  auto entries = walk_workspace_tree(root.path().string(), 4);
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].name, "real.txt");
}

TEST(WorkspaceTree, ShowsNamesAsUtf8) {
  TempFolder root;
  test::write_file(root / "naïve file.md", "");
  test::write_file(root / std::string("bad\xff name.txt"), "");
  make_dir(root / std::string("dir\xc3"));
  // Finding "x" in the result shows that the folder is opened by its raw bytes, although the shown
  // path carries U+FFFD in their place.
  test::write_file(root / std::string("dir\xc3") / "x", "");

  std::string r = root.path().string();
  EXPECT_EQ(outline(walk_workspace_tree(r, 4), r),
            (std::vector<std::string>{"dir 0 /dir\uFFFD", "file 1 /dir\uFFFD/x", "file 0 /bad\uFFFD name.txt",
                                      "file 0 /naïve file.md"}));
}

// The walk's outline as an unprivileged user sees it: permissions do not bind
// the superuser, and the tests run as root in CI, so a child drops to "nobody"
// first. Lines come back over a pipe, one per entry.
std::vector<std::string> outline_without_privileges(const std::string& root, int max_depth) {
  // Without root rights the permission bits already apply, so the walk can run in this process.
  if (::geteuid() != 0) return outline(walk_workspace_tree(root, max_depth), root);
  int fds[2];
  if (::pipe(fds) != 0) {
    ADD_FAILURE() << "pipe: " << std::strerror(errno);
    return {};
  }
  pid_t pid = ::fork();
  if (pid == 0) {
    ::close(fds[0]);
    // The order matters: once setuid has given up root, the process may no longer change its
    // groups. Exit code 3 marks a failed drop, and 4 below a short write. _exit skips the exit
    // handlers and stream buffers copied from the parent.
    if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(3);
    std::string text;
    for (const auto& e : walk_workspace_tree(root, max_depth)) {
      text += std::string(e.is_dir ? "dir " : "file ") + std::to_string(e.depth) + " " + e.path.substr(root.size()) + "\n";
    }
    ssize_t written = ::write(fds[1], text.data(), text.size());
    ::_exit(written == static_cast<ssize_t>(text.size()) ? 0 : 4);
  }
  ::close(fds[1]);
  std::string text;
  char buffer[4096];
  // Reads until end of file, which comes only once every write end is closed, hence the parent
  // closes its own copy first. Draining before waitpid also matters: a child blocked on a full
  // pipe would never exit.
  for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<size_t>(n));
  ::close(fds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the unprivileged walk failed, status " << status;
  std::vector<std::string> lines;
  // Each line ends in a newline, so the search leaves no last piece behind, and empty output gives
  // an empty list.
  for (size_t from = 0, end; (end = text.find('\n', from)) != std::string::npos; from = end + 1) {
    lines.push_back(text.substr(from, end - from));
  }
  return lines;
}

TEST(WorkspaceTree, PassesOverFoldersItCannotRead) {
  TempFolder root;
  test::write_file(root / "locked/inside.txt", "");
  test::write_file(root / "open/inside.txt", "");
  // Readable by anyone but the locked folder, so an unprivileged walk can reach them.
  fs::permissions(root.path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                   fs::perms::others_read | fs::perms::others_exec);
  // Done after inside.txt is written, since the folder cannot be entered by an ordinary user from
  // here on.
  fs::permissions(root / "locked", fs::perms::none);

  std::string r = root.path().string();
  // The locked folder itself is still listed; only its contents are missing, and the walk goes on
  // to "open".
  EXPECT_EQ(outline_without_privileges(r, 4),
            (std::vector<std::string>{"dir 0 /locked", "dir 0 /open", "file 1 /open/inside.txt"}));
  // Gives the owner access again so the folder can be emptied and removed. EXPECT_EQ above does
  // not end the test on failure, so this line is still reached.
  fs::permissions(root / "locked", fs::perms::owner_all);
}

TEST(ListWorkspaceTree, AnswersEntriesAsJson) {
  TempFolder root;
  test::write_file(root / "src/main.ts", "");
  std::string r = root.path().string();

  CommandResult result = list_workspace_tree(Json{{"root", r}, {"maxDepth", 2}});
  ASSERT_TRUE(result.ok) << result.error;
  // The root is spliced into the JSON text unescaped, which works as long as the temporary path
  // holds no quote or backslash.
  EXPECT_EQ(result.value, Json::parse(R"([
    {"path": ")" + r + R"(/src", "depth": 0, "kind": "dir", "name": "src"},
    {"path": ")" + r + R"(/src/main.ts", "depth": 1, "kind": "file", "name": "main.ts"}
  ])"));

  TempFolder empty;
  CommandResult none = list_workspace_tree(Json{{"root", empty.path().string()}, {"maxDepth", 4}});
  ASSERT_TRUE(none.ok);
  // A folder with nothing to list is a success with an empty array, not null or an error.
  EXPECT_EQ(none.value, Json::array());
}

TEST(ListWorkspaceTree, RefusesARootThatIsNotAFolder) {
  TempFolder dir;
  test::write_file(dir / "file.txt", "");
  // Covers a path that does not exist, a path to a regular file and an empty path; all three give
  // the same message, ending in the root as passed.
  for (std::string root : {(dir / "missing").string(), (dir / "file.txt").string(), std::string()}) {
    CommandResult result = list_workspace_tree(Json{{"root", root}, {"maxDepth", 4}});
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.error, "not a directory: " + root);
  }
}

}  // namespace
}  // namespace veldrane::workspace
