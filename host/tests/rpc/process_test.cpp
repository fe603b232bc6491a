/*
 * Starts the scripted agent as a real child process and checks how the platform code starts it,
 * connects its streams, reports its end and kills it. The start helper hands a test the pipe ends
 * together with the process object. Tests read the output or signal the child, then ask for its
 * status; once the end has been collected, the exit code stays readable, but the pid is no longer
 * used.
 */
#include "platform/process.hpp"

#include "platform/pipe_io.hpp"
#include "fake_agent.hpp"
#include "temp_dir.hpp"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <stdexcept>

#include <array>
#include <cstdlib>
#include <map>
#include <sstream>

namespace veldrane::platform {
namespace {

using rpc::testing::fake_agent_path;

std::string read_all(const FileDescriptor& fd) {
  std::string out;
  std::array<char, 4096> buffer;
  // Reads until end of file, which comes only when every write end of the pipe is closed. A child
  // that keeps its output open would block here. An error also ends the loop and returns what was
  // read so far.
  for (long n; (n = read_some(fd.get(), buffer)) > 0;) out.append(buffer.data(), static_cast<std::size_t>(n));
  return out;
}

PipedChild start(std::vector<std::string> steps, std::optional<std::string> working_dir = std::nullopt) {
  auto result = spawn_piped({fake_agent_path(), std::move(steps), std::move(working_dir)});
  // A failed start ends the test with its reason (gtest reports the exception)
  // instead of a crash on the empty result.
  if (!result.child) throw std::runtime_error("the fake agent did not start: " + result.error);
  // Moves the child out of the result, so the caller now owns the process object and the pipe
  // ends.
  return std::move(*result.child);
}

// "pid=1 pgid=1 cwd=/x fds=" -> {pid: 1, pgid: 1, cwd: /x, fds: ""}
std::map<std::string, std::string> parse_description(const std::string& text) {
  std::map<std::string, std::string> fields;
  std::istringstream words(text);
  for (std::string word; words >> word;) {
    // Splits at the first equals sign, so a value may contain others. A word without one is stored
    // under itself, because npos + 1 wraps round to 0.
    const auto eq = word.find('=');
    fields[word.substr(0, eq)] = word.substr(eq + 1);
  }
  return fields;
}

TEST(ExitCode, FromWaitStatus) {
  struct Case {
    std::vector<std::string> steps;
    std::int32_t code;
  } cases[] = {
      {{"exit:0"}, 0}, {{"exit:3"}, 3}, {{"exit:255"}, 255}, {{"raise:9"}, 128 + 9}, {{"raise:15"}, 128 + 15},
  };
  // An ordinary exit keeps its code, and an end by a signal becomes 128 plus its number, as shells
  // report it: signal 9 gives 137 and signal 15 gives 143.
  for (auto& c : cases) {
    PipedChild child = start(c.steps);
    EXPECT_EQ(child.process.wait(), ChildProcess::Status::ended);
    EXPECT_TRUE(child.process.reaped());
    EXPECT_EQ(child.process.exit_code(), c.code) << c.steps.front();
  }
}

TEST(SpawnPiped, StartFailuresAreReportedSynchronously) {
  rpc::testing::TempDir dir;
  const auto not_executable = dir.file("plain.txt", 10, false);
  struct Case {
    SpawnRequest request;
    std::string error;
  } cases[] = {
      {{(dir.path() / "absent").string(), {}, std::nullopt}, "spawn: No such file or directory"},
      {{"veldrane-no-such-program-anywhere", {}, std::nullopt}, "spawn: No such file or directory"},
      {{not_executable.string(), {}, std::nullopt}, "spawn: Permission denied"},
      {{fake_agent_path(), {}, (dir.path() / "gone").string()}, "spawn: No such file or directory"},
      {{"", {}, std::nullopt}, "spawn: No such file or directory"},
  };
  // An absent working folder gives the same text as an absent program, since both are the same
  // system error; the message does not tell which one it was.
  for (const auto& c : cases) {
    auto result = spawn_piped(c.request);
    EXPECT_FALSE(result.child) << c.request.program;
    EXPECT_EQ(result.error, c.error) << c.request.program;
  }
}

TEST(SpawnPiped, ChildGetsItsOwnGroupTheFolderTheEnvironmentAndNoHostDescriptors) {
  rpc::testing::TempDir dir;
  // A descriptor opened carelessly (no O_CLOEXEC), as a library in the host might.
  FileDescriptor leaky(::open("/dev/null", O_RDONLY));
  ASSERT_TRUE(leaky.valid());
  ::setenv("VELDRANE_PROCESS_TEST_MARK", "kept", 1);

  PipedChild child = start({"describe", "env:VELDRANE_PROCESS_TEST_MARK"}, dir.path().string());
  // The output is read to its end before waiting. The other way round, a child that filled the
  // pipe would block on its write while the host waited for it to end.
  const std::string output = read_all(child.stdout_read);
  child.process.wait();

  const auto first_line = output.substr(0, output.find('\n'));
  auto fields = parse_description(first_line);
  EXPECT_EQ(fields["pid"], std::to_string(child.process.pid()));
  EXPECT_EQ(fields["pgid"], fields["pid"]) << "leader of its own process group";
  EXPECT_EQ(fields["cwd"], dir.path().string());
  EXPECT_EQ(fields["fds"], "") << "inherited descriptors beyond the three streams";
  EXPECT_NE(output.find("VELDRANE_PROCESS_TEST_MARK=kept\n"), std::string::npos) << output;
}

TEST(SpawnPiped, StreamsAreConnected) {
  PipedChild child = start({"echo", "err:to stderr\\n"});
  // The two parts must reach the child as one continuous text; a result of 0 means everything was
  // written.
  const std::array<std::string_view, 2> parts{"hello", "\n"};
  ASSERT_EQ(write_all(child.stdin_write.get(), parts), 0);
  // Closing this end gives the child end of file on its input. A child still waiting for input
  // would keep its stdout open, and read_all would not return.
  child.stdin_write.reset();
  EXPECT_EQ(read_all(child.stdout_read), "hello\n");
  EXPECT_EQ(read_all(child.stderr_read), "to stderr\n");
  EXPECT_EQ(child.process.wait(), ChildProcess::Status::ended);
}

TEST(SpawnPiped, RelativeProgramIsResolvedAgainstTheHostFolderNotTheChilds) {
  rpc::testing::TempDir elsewhere;
  const auto helpers = std::filesystem::path(fake_agent_path()).parent_path();
  const auto before = std::filesystem::current_path();
  // From here "./" plus the helpers folder leads to the program, while in the child's own folder
  // it leads nowhere. Resolving the path after the change of folder would therefore fail.
  std::filesystem::current_path(helpers.parent_path());
  auto result = spawn_piped({"./" + helpers.filename().string() + "/rpc_fake_agent", {"exit:7"}, elsewhere.path().string()});
  // The current folder belongs to the whole test process, so it is put back before an assertion
  // can leave the test early.
  std::filesystem::current_path(before);
  ASSERT_TRUE(result.child) << result.error;
  result.child->process.wait();
  EXPECT_EQ(result.child->process.exit_code(), 7);
}

TEST(ChildProcess, PollWaitForAndKillTree) {
  PipedChild child = start({"hang"});
  EXPECT_EQ(child.process.poll(), ChildProcess::Status::running);
  // Running out of time is not an error: the child counts as running and can be asked again.
  EXPECT_EQ(child.process.wait_for(std::chrono::milliseconds(50)), ChildProcess::Status::running);
  child.process.kill_tree();
  EXPECT_EQ(child.process.wait_for(std::chrono::seconds(5)), ChildProcess::Status::ended);
  EXPECT_EQ(child.process.exit_code(), 128 + SIGKILL);
  child.process.kill_tree();  // reaped: the pid is no longer ours to signal
  EXPECT_EQ(child.process.poll(), ChildProcess::Status::ended);
}

TEST(ChildProcess, ExitHandleSaysWhenTheChildEndsAndNothingBefore) {
  PipedChild child = start({"hang"});
  FileDescriptor handle = child.process.exit_handle();
  ASSERT_TRUE(handle.valid()) << "this system gives no process descriptors";
  // A time of zero only looks and returns at once.
  EXPECT_FALSE(wait_for_exit_handle(handle, std::chrono::milliseconds(0)));
  child.process.kill_tree();
  // The kill takes effect a moment later, so this call has to wait for the end; a mere look could
  // still find the child running.
  EXPECT_TRUE(wait_for_exit_handle(handle, std::chrono::milliseconds(-1)));
  // Ended but not reaped: asking the child is what reaps it.
  EXPECT_EQ(child.process.poll(), ChildProcess::Status::ended);
  // Once reaped, the pid may be another process's: no handle for it.
  EXPECT_FALSE(child.process.exit_handle().valid());
}

TEST(ChildProcess, ReapedElsewhereIsAFailedQuery) {
  PipedChild child = start({"exit:0"});
  // Collects the child without the process object's knowledge, so its own query finds no such
  // child. It must then count the child as reaped, because the system may give the pid to another
  // process.
  ASSERT_EQ(::waitpid(child.process.pid(), nullptr, 0), child.process.pid());
  EXPECT_EQ(child.process.poll(), ChildProcess::Status::query_failed);
  EXPECT_TRUE(child.process.reaped());
}

TEST(WriteAll, BrokenPipeIsAnErrorNotASignal) {
  // By default, writing to a pipe that nobody reads ends the whole process with SIGPIPE. With the
  // signal ignored the write fails instead, and write_all returns the error number.
  ignore_broken_pipe_signal();
  Pipe pipe;
  ASSERT_EQ(make_pipe(pipe), 0);
  // Numbers above 2 keep the pipe ends clear of the standard streams, which a child's pipes are
  // put in place of.
  EXPECT_GT(pipe.read_end.get(), 2);
  EXPECT_GT(pipe.write_end.get(), 2);
  pipe.read_end.reset();
  const std::array<std::string_view, 1> parts{"x"};
  EXPECT_EQ(error_text(write_all(pipe.write_end.get(), parts)), "Broken pipe");
}

}  // namespace
}  // namespace veldrane::platform
