/*
 * Checks the two ways of starting a program. run_command waits for the end and returns both output
 * streams with the exit code; it is tried on ordinary system tools. start_detached returns only an
 * error text, or nothing when the program started, so its tests use a recorder program that writes
 * its arguments and details of its process to files named in the environment. Those tests wait for
 * the argument file before they look at the results.
 */
#include "platform/run_command.hpp"

#include "test_files.hpp"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>

namespace veldrane::platform {
namespace {

using test::TempFolder;
namespace fs = std::filesystem;

std::vector<std::string> split_nul(const std::string& record) {
  std::vector<std::string> out;
  std::size_t start = 0;
  for (std::size_t end; (end = record.find('\0', start)) != std::string::npos; start = end + 1) {
    out.push_back(record.substr(start, end - start));
  }
  return out;
}

// Gives the text after the key and its space, up to the end of that line: in "sid 42" the value
// starts at 4. A missing key gives an empty string. On a last line without a newline, find returns
// npos and substr simply stops at the end of the text.
std::string info_line(const std::string& info, const std::string& key) {
  std::size_t at = info.find(key + " ");
  if (at == std::string::npos) return "";
  std::size_t start = at + key.size() + 1;
  return info.substr(start, info.find('\n', start) - start);
}

// A descriptor opened without close-on-exec, as a careless library might leave one.
class LeakyDescriptor {
 public:
  // A fixed number can be searched for in a listing of descriptors.
  static constexpr int kNumber = 117;
  // dup2 leaves close-on-exec off on the copy, so a program started without further care would
  // inherit it.
  LeakyDescriptor() {
    int fd = ::open("/dev/null", O_RDONLY);
    ::dup2(fd, kNumber);
    ::close(fd);
  }
  ~LeakyDescriptor() { ::close(kNumber); }
};

// A non-zero exit is not a failure to start: started() holds while succeeded() does not.
TEST(RunCommand, CollectsBothStreamsAndTheExitCode) {
  CommandRun run = run_command({"sh", "-c", "printf out; printf err >&2; exit 3"});
  ASSERT_TRUE(run.started()) << run.spawn_error;
  EXPECT_EQ(run.out, "out");
  EXPECT_EQ(run.err, "err");
  EXPECT_EQ(run.exit_code, 3);
  EXPECT_FALSE(run.succeeded());
}

TEST(RunCommand, RunsInTheWorkingFolder) {
  TempFolder dir;
  CommandRun run = run_command({"pwd", "-P"}, dir.path());
  ASSERT_TRUE(run.succeeded()) << run.spawn_error << run.err;
  // pwd -P prints the path with links resolved, and the temporary folder may lie behind a link, so
  // the expected path is resolved too.
  EXPECT_EQ(run.out, fs::canonical(dir.path()).string() + "\n");
}

TEST(RunCommand, PassesArgumentsVerbatimWithoutAShell) {
  TempFolder dir;
  // printf repeats its format for each argument, so the bars mark where every argument ends.
  CommandRun run =
      run_command({"printf", "%s|", "a b", "$(touch pwned)", "; touch pwned2", "*", "`id`"}, dir.path());
  ASSERT_TRUE(run.succeeded()) << run.spawn_error << run.err;
  EXPECT_EQ(run.out, "a b|$(touch pwned)|; touch pwned2|*|`id`|");
  EXPECT_FALSE(fs::exists(dir / "pwned"));
  EXPECT_FALSE(fs::exists(dir / "pwned2"));
}

// Filling one pipe while we read only the other would hang a naive reader.
TEST(RunCommand, DrainsLargeOutputOnBothStreams) {
  // One MiB is more than a pipe normally holds, so the child blocks on stderr until it is read.
  // The 7 bytes at the end come after all of stdout and must still arrive: 1048576 + 7 = 1048583.
  CommandRun run = run_command(
      {"sh", "-c", "head -c 1048576 /dev/zero >&2; head -c 1048576 /dev/zero; head -c 7 /dev/zero >&2"});
  ASSERT_TRUE(run.succeeded()) << run.spawn_error;
  EXPECT_EQ(run.out.size(), 1048576u);
  EXPECT_EQ(run.err.size(), 1048583u);
}

// cat ends only when its input ends, so with an inherited terminal this call would wait for ever.
TEST(RunCommand, GivesTheProgramAnEmptyStandardInput) {
  CommandRun run = run_command({"cat"});
  ASSERT_TRUE(run.succeeded()) << run.spawn_error;
  EXPECT_EQ(run.out, "");
}

TEST(RunCommand, ReportsAProgramEndedByASignal) {
  CommandRun run = run_command({"sh", "-c", "kill -TERM $$"});
  ASSERT_TRUE(run.started());
  // Follows the shell's convention for signals: SIGTERM is 15, so the code is 143.
  EXPECT_EQ(run.exit_code, 128 + SIGTERM);
  EXPECT_FALSE(run.succeeded());
}

TEST(RunCommand, KeepsTheHostsDescriptorsToItself) {
  LeakyDescriptor leaky;
  // ls lists its own open descriptors here, so the number 117 would show up if the program had
  // inherited it.
  CommandRun run = run_command({"ls", "/proc/self/fd"});
  ASSERT_TRUE(run.succeeded()) << run.spawn_error;
  EXPECT_EQ(run.out.find(std::to_string(LeakyDescriptor::kNumber)), std::string::npos) << run.out;
}

TEST(RunCommand, ReportsWhyAProgramCouldNotStart) {
  TempFolder dir;
  struct Case {
    std::vector<std::string> argv;
    fs::path working_dir;
    std::string error;
  };
  const std::vector<Case> cases = {
      {{"veldrane-no-such-program"}, {}, "No such file or directory"},
      {{(dir / "missing").string()}, {}, "No such file or directory"},
      {{"true"}, dir / "no-such-folder", "No such file or directory"},
      {{}, {}, "Invalid argument"},
  };
  for (const Case& c : cases) {
    CommandRun run = run_command(c.argv, c.working_dir);
    EXPECT_FALSE(run.started());
    EXPECT_EQ(run.spawn_error, c.error) << (c.argv.empty() ? "(empty)" : c.argv[0]);
  }
}

class StartDetached : public ::testing::Test {
 protected:
  TempFolder dir;
  fs::path record = dir / "argv";
  fs::path info = dir / "info";
  test::ScopedEnv record_env{"WS_ARGV_RECORD", record.string()};
  test::ScopedEnv info_env{"WS_INFO_RECORD", info.string()};
  std::string recorder = test::helper_program("ws_argv_recorder").string();
};

TEST_F(StartDetached, StartsTheProgramInASessionOfItsOwnWithNullStreams) {
  LeakyDescriptor leaky;
  auto error = start_detached({recorder, "one", "two words"});
  ASSERT_FALSE(error) << *error;
  ASSERT_TRUE(test::wait_for_file(record));

  EXPECT_EQ(split_nul(test::read_file(record)), (std::vector<std::string>{recorder, "one", "two words"}));
  std::string details = test::read_file(info);
  // getsid(0) is the session of this test, so a different number shows that the program has left
  // it.
  EXPECT_NE(info_line(details, "sid"), std::to_string(::getsid(0)));
  EXPECT_EQ(info_line(details, "stdin"), "/dev/null");
  EXPECT_EQ(info_line(details, "stdout"), "/dev/null");
  // Only the three standard descriptors may be open, although leaky holds 117 open throughout the
  // test.
  EXPECT_EQ(info_line(details, "fds"), "0 1 2") << details;
}

// The program belongs to init, not to us, so nothing is left for us to reap.
TEST_F(StartDetached, LeavesNoChildBehind) {
  ASSERT_FALSE(start_detached({recorder}));
  ASSERT_TRUE(test::wait_for_file(record));
  // errno is set only on failure, so it is cleared to tie ECHILD to this call. A child that was
  // still ours would make waitpid return 0 or its process number instead of -1.
  errno = 0;
  EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1);
  EXPECT_EQ(errno, ECHILD);
}

TEST_F(StartDetached, SearchesThePathLikeAShellWould) {
  TempFolder bin;
  // copy_file keeps the permissions, so the copy can be run, while the text file beside it has no
  // execute permission.
  fs::copy_file(recorder, bin / "my-editor");
  test::write_file(bin / "not-runnable", "plain text");
  // The search must get past a folder that does not exist and an empty part, which stands for the
  // current folder, before it finds bin.
  test::ScopedEnv path("PATH", (dir / "empty").string() + "::" + bin.path().string());

  ASSERT_FALSE(start_detached({"my-editor", "x"}));
  ASSERT_TRUE(test::wait_for_file(record));
  // The first argument stays my-editor as given and is not replaced by the full path that was
  // found.
  EXPECT_EQ(split_nul(test::read_file(record)), (std::vector<std::string>{"my-editor", "x"}));

  // A file that is found but may not be run gives a different error from one that is not found at
  // all.
  EXPECT_EQ(start_detached({"not-runnable"}), "Permission denied");
  EXPECT_EQ(start_detached({"veldrane-no-such-program"}), "No such file or directory");
  EXPECT_EQ(start_detached({(bin / "missing").string()}), "No such file or directory");
  EXPECT_EQ(start_detached({""}), "No such file or directory");
  EXPECT_EQ(start_detached({}), "Invalid argument");
}

}  // namespace
}  // namespace veldrane::platform
