/*
 * Checks how the changes in a git repository become pairs of path and kind. The parameterised
 * cases feed hand-written status output to the parser, so unusual codes need no repository. The
 * fixture tests build a real repository with the git program, change it step by step and compare
 * the entries read from it. The last tests call the JSON command on folders without a repository,
 * without git on the PATH, and on roots that are not folders.
 */
#include "workspace/git_status.hpp"
#include "workspace/workspace_commands.hpp"

#include "platform/run_command.hpp"
#include "test_files.hpp"

#include <gtest/gtest.h>

namespace veldrane::workspace {
namespace {

using test::TempFolder;
namespace fs = std::filesystem;
using Entries = std::vector<GitStatusEntry>;
using namespace std::string_literals;

struct PorcelainCase {
  // Used as the last part of the test's name, so GoogleTest accepts only letters, digits and
  // underscores here, and each name must be unique.
  const char* name;
  // Texts with a NUL inside need the s suffix; a plain literal turned into a std::string would end
  // at the first NUL.
  std::string output;
  Entries entries;
};

class ParsePorcelainZ : public ::testing::TestWithParam<PorcelainCase> {};

TEST_P(ParsePorcelainZ, ClassifiesRecords) { EXPECT_EQ(parse_porcelain_z(GetParam().output), GetParam().entries); }

// A record is two status letters, a space and a path; a rename or copy is followed by a second
// field with the original path. Where two letters compete, A wins over M and D (AM c and AD i are
// added) and M wins over R (RM new is modified). UU gives no entry, yet UD counts as deleted. A
// field too short to hold a path is skipped without disturbing the next record.
INSTANTIATE_TEST_SUITE_P(
    Records, ParsePorcelainZ,
    ::testing::Values(
        PorcelainCase{"Empty", "", {}},
        PorcelainCase{"Untracked", "?? new file.txt\0"s, {{"new file.txt", "untracked"}}},
        PorcelainCase{"StatusCodes",
                      " M a\0MM b\0AM c\0UU d\0 D e\0D  f\0A  g\0M  h\0AD i\0"s,
                      {{"a", "modified"}, {"b", "modified"}, {"c", "added"}, {"e", "deleted"}, {"f", "deleted"},
                       {"g", "added"}, {"h", "modified"}, {"i", "added"}}},
        PorcelainCase{"RenameThenModified",
                      "R  src/new name.ts\0src/old.ts\0 M other.ts\0"s,
                      {{"src/new name.ts", "renamed"}, {"other.ts", "modified"}}},
        // The original path is skipped even when it looks like a record of its own.
        PorcelainCase{"OriginalPathLooksLikeARecord", "R  n\0?? x\0"s, {{"n", "renamed"}}},
        PorcelainCase{"RenamedAndModifiedCountsAsModified", "RM new\0old\0"s, {{"new", "modified"}}},
        PorcelainCase{"CopyYieldsNothing", "C  copy.txt\0orig.txt\0?? u\0"s, {{"u", "untracked"}}},
        PorcelainCase{"OtherCodesYieldNothing", "T  t\0UD u\0AA a\0DD d\0!! ignored\0"s,
                      {{"u", "deleted"}, {"a", "added"}, {"d", "deleted"}}},
        PorcelainCase{"ShortFieldsSkipped", "?? \0M\0\0?? a\0"s, {{"a", "untracked"}}},
        PorcelainCase{"NoTrailingNul", " M last"s, {{"last", "modified"}}},
        PorcelainCase{"InvalidUtf8Replaced", "?? caf\xe9.txt\0?? naïve.md\0"s,
                      {{"caf\uFFFD.txt", "untracked"}, {"naïve.md", "untracked"}}}),
    [](const auto& info) { return std::string(info.param.name); });

// A real repository in a temporary folder, with a local identity so commits work anywhere.
class GitRepository : public ::testing::Test {
 protected:
  // The branch name is fixed because the default depends on git's configuration and the merge test
  // checks out main again. Signing is off so that a global setting cannot make a commit ask for a
  // key.
  void SetUp() override {
    git({"init", "-q", "-b", "main"});
    git({"config", "user.name", "Veldrane Test"});
    git({"config", "user.email", "test@veldrane.invalid"});
    git({"config", "commit.gpgsign", "false"});
  }

  // ASSERT_TRUE returns from this helper only: a failed step marks the test as failed, but the
  // calling test goes on. Pass false for must_succeed where git is expected to exit with an error,
  // as in a merge that conflicts.
  void git(const std::vector<std::string>& args, bool must_succeed = true) {
    std::vector<std::string> argv{"git"};
    argv.insert(argv.end(), args.begin(), args.end());
    platform::CommandRun run = platform::run_command(argv, repo.path());
    if (must_succeed) {
      ASSERT_TRUE(run.succeeded()) << args[0] << ": " << run.spawn_error << run.err;
    }
  }
  void commit_all(const std::string& message) {
    git({"add", "-A"});
    git({"commit", "-q", "-m", message});
  }

  TempFolder repo;
  // Keeps git from finding a repository above the temporary folder.
  test::ScopedEnv ceiling{"GIT_CEILING_DIRECTORIES", repo.path().parent_path().string()};
};

TEST_F(GitRepository, ReportsEachKindOfChangeInGitsOrder) {
  // Each file holds its own name, so the texts differ and git's rename detection, which compares
  // content, has one clear match for renamed.txt.
  for (const char* f : {"a.txt", "b.txt", "c.txt", "old.txt"}) test::write_file(repo / f, std::string(f) + "\n");
  commit_all("base");

  test::write_file(repo / "a.txt", "changed\n");                    // " M"
  test::write_file(repo / "b.txt", "staged\n");
  // Staging between the two writes is what puts b.txt in both columns: the index differs from the
  // commit, and the file differs from the index.
  git({"add", "b.txt"});
  test::write_file(repo / "b.txt", "staged and changed\n");         // "MM"
  git({"mv", "old.txt", "renamed.txt"});                            // "R "
  test::write_file(repo / "added.txt", "new\n");
  git({"add", "added.txt"});
  test::write_file(repo / "added.txt", "new and changed\n");        // "AM"
  fs::remove(repo / "c.txt");                                       // " D"
  test::write_file(repo / "naïve file.txt", "x\n");                 // "??"
  test::write_file(repo / "dir with space/ünïcode.txt", "x\n");     // "??", shown as its folder

  // Order matters in this comparison: tracked changes come first, sorted by path, and the
  // untracked paths follow in a sorted group of their own.
  EXPECT_EQ(read_git_status(repo.path()),
            (Entries{{"a.txt", "modified"},
                     {"added.txt", "added"},
                     {"b.txt", "modified"},
                     {"c.txt", "deleted"},
                     {"renamed.txt", "renamed"},
                     {"dir with space/", "untracked"},
                     {"naïve file.txt", "untracked"}}));
}

// Asking from sub must neither shorten sub/tracked.txt to tracked.txt nor hide top.txt, which lies
// outside the folder asked about.
TEST_F(GitRepository, PathsAreRelativeToTheTopFolderFromASubfolder) {
  test::write_file(repo / "sub/tracked.txt", "1\n");
  commit_all("base");
  test::write_file(repo / "sub/tracked.txt", "2\n");
  test::write_file(repo / "top.txt", "x\n");

  EXPECT_EQ(read_git_status(repo / "sub"), (Entries{{"sub/tracked.txt", "modified"}, {"top.txt", "untracked"}}));
}

TEST_F(GitRepository, LeavesOutUnmergedPaths) {
  test::write_file(repo / "conflict.txt", "base\n");
  commit_all("base");
  // Both branches change the only line of the same file from a common base, so git cannot merge
  // them by itself.
  git({"checkout", "-q", "-b", "other"});
  test::write_file(repo / "conflict.txt", "theirs\n");
  commit_all("theirs");
  git({"checkout", "-q", "main"});
  test::write_file(repo / "conflict.txt", "ours\n");
  commit_all("ours");
  git({"merge", "-q", "other"}, /*must_succeed=*/false);

  // Without this check a merge that went through would also leave just after.txt in the result,
  // and the test would pass without an unmerged path.
  platform::CommandRun raw = platform::run_command({"git", "status", "--porcelain", "-z"}, repo.path());
  ASSERT_EQ(raw.out, "UU conflict.txt\0"s) << "the merge did not conflict";
  // Gives the answer one entry, so an empty list from a failed read cannot pass for a skipped
  // conflict.
  test::write_file(repo / "after.txt", "x\n");

  EXPECT_EQ(read_git_status(repo.path()), (Entries{{"after.txt", "untracked"}}));
}

TEST_F(GitRepository, AnswersEntriesAsJson) {
  test::write_file(repo / "new.txt", "x\n");
  CommandResult result = git_status(Json{{"root", repo.path().string()}});
  ASSERT_TRUE(result.ok) << result.error;
  EXPECT_EQ(result.value, Json::parse(R"([{"path": "new.txt", "kind": "untracked"}])"));
}

// Having no repository or no git is a normal state here: the command succeeds with an empty array,
// not with an error.
TEST(GitStatus, IsEmptyOutsideARepositoryOrWithoutGit) {
  TempFolder dir;
  test::ScopedEnv ceiling("GIT_CEILING_DIRECTORIES", dir.path().parent_path().string());
  test::write_file(dir / "file.txt", "x\n");

  CommandResult outside = git_status(Json{{"root", dir.path().string()}});
  ASSERT_TRUE(outside.ok) << outside.error;
  EXPECT_EQ(outside.value, Json::array());

  // An empty folder as the whole PATH makes git impossible to find, while the root stays a valid
  // folder.
  TempFolder empty_bin;
  test::ScopedEnv path("PATH", empty_bin.path().string());
  CommandResult no_git = git_status(Json{{"root", dir.path().string()}});
  ASSERT_TRUE(no_git.ok) << no_git.error;
  EXPECT_EQ(no_git.value, Json::array());
}

// In contrast to a folder without a repository, a bad root is an error, and a missing path and a
// plain file get the same text.
TEST(GitStatus, RefusesARootThatIsNotAFolder) {
  TempFolder dir;
  test::write_file(dir / "file.txt", "");
  for (std::string root : {(dir / "missing").string(), (dir / "file.txt").string()}) {
    CommandResult result = git_status(Json{{"root", root}});
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.error, "not a directory: " + root);
  }
}

}  // namespace
}  // namespace veldrane::workspace
