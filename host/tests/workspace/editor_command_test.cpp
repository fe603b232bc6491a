/*
 * Checks how an editor command given as one string becomes a started program. The first suites
 * call the splitter, the argument builder and the launcher directly. The fixture suite sends JSON
 * through open_in_editor to a recorder program, which saves the arguments it received, each ended
 * by a NUL, in the file named by WS_ARGV_RECORD. The fixture tests read that record back and
 * compare it with the expected words, with the process moved into a scratch folder for the time of
 * the test.
 */
#include "workspace/editor_command.hpp"
#include "workspace/workspace_commands.hpp"

#include "test_files.hpp"

#include <unistd.h>

#include <gtest/gtest.h>

namespace veldrane::workspace {
namespace {

using test::TempFolder;
namespace fs = std::filesystem;
using Words = std::vector<std::string>;

struct SplitCase {
  std::string line;
  Words words;
};

class SplitCommandWords : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitCommandWords, SplitsLikeAShellWithoutExpanding) {
  CommandWords split = split_command_words(GetParam().line);
  EXPECT_EQ(split.error, "");
  EXPECT_EQ(split.words, GetParam().words);
}

// Quoted and bare pieces that touch form one word, so a'b c'"d e"f gives ab cd ef, while a pair of
// quotes standing alone gives an empty word. A backslash before a newline vanishes together with
// it, but one at the very end of the line stays.
INSTANTIATE_TEST_SUITE_P(
    Lines, SplitCommandWords,
    ::testing::Values(
        SplitCase{"code", {"code"}},
        SplitCase{"  code \t --wait\n -n  ", {"code", "--wait", "-n"}},
        SplitCase{"'/opt/My Editor/bin/edit' -n", {"/opt/My Editor/bin/edit", "-n"}},
        SplitCase{"\"/opt/My Editor/edit\" --goto", {"/opt/My Editor/edit", "--goto"}},
        SplitCase{"my\\ editor \\'x", {"my editor", "'x"}},
        SplitCase{"a'b c'\"d e\"f", {"ab cd ef"}},
        SplitCase{"code '' \"\" x", {"code", "", "", "x"}},
        // Single quotes keep backslashes; double quotes drop them only before " \ $ `.
        SplitCase{"'a\\b' \"q\\\"q \\$x \\\\ \\` \\n\"", {"a\\b", "q\"q $x \\ ` \\n"}},
        SplitCase{"code\\\n--wait \"a\\\nb\"", {"code--wait", "ab"}},
        SplitCase{"code\\", {"code\\"}},
        SplitCase{"édit 'ü x' 編集", {"édit", "ü x", "編集"}},
        // Nothing a shell would act on has any meaning here.
        SplitCase{"ed $(touch pwned) `id` ; rm -rf x && y | z > out",
                  {"ed", "$(touch", "pwned)", "`id`", ";", "rm", "-rf", "x", "&&", "y", "|", "z", ">", "out"}},
        SplitCase{"~/bin/ed *.txt $HOME ${X} #comment", {"~/bin/ed", "*.txt", "$HOME", "${X}", "#comment"}},
        SplitCase{"", {}}));

// A refused line yields no words at all, not even the finished word code, so a caller cannot start
// half a command. In the third case the backslash escapes the closing quote; in the fourth the
// quotes close after it and open again before s.
TEST(SplitCommandWordsErrors, RefusesAnUnclosedQuote) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"code 'oops", "unterminated single quote"},
      {"code \"oops", "unterminated double quote"},
      {"\"a\\\"", "unterminated double quote"},
      {"'it''s", "unterminated single quote"},
  };
  for (const auto& [line, error] : cases) {
    CommandWords split = split_command_words(line);
    EXPECT_EQ(split.error, error) << line;
    EXPECT_TRUE(split.words.empty()) << line;
  }
}

TEST(EditorArgv, AppendsThePathOrTheGoToFormAfterTheEndOfOptions) {
  EXPECT_EQ(editor_argv({"code", "-n"}, "/w/src/App.ts", std::nullopt),
            (Words{"code", "-n", "--", "/w/src/App.ts"}));
  EXPECT_EQ(editor_argv({"code"}, "/w/a b.ts", 0u), (Words{"code", "-g", "--", "/w/a b.ts:0"}));
  EXPECT_EQ(editor_argv({"code"}, "/w/App.ts", 4294967295u), (Words{"code", "-g", "--", "/w/App.ts:4294967295"}));
  EXPECT_EQ(editor_argv({"code"}, "--new-window", std::nullopt), (Words{"code", "--", "--new-window"}));
}

// The error quotes the command without its outer white space. The Unicode spaces U+3000 and U+00A0
// count as white space here too, so a command made of them is empty.
TEST(LaunchEditor, RefusesCommandsThatAreEmptyOrCannotStart) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"", "editor command is empty"},
      {"  \t\n ", "editor command is empty"},
      {"\u3000\u00a0", "editor command is empty"},
      {"  code 'oops  ", "spawn code 'oops: unterminated single quote"},
      {" /nonexistent/editor --wait ", "spawn /nonexistent/editor --wait: No such file or directory"},
      {"veldrane-no-such-editor", "spawn veldrane-no-such-editor: No such file or directory"},
  };
  for (const auto& [command, error] : cases) {
    CommandResult result = launch_editor(command, "/tmp/x.txt", std::nullopt);
    EXPECT_FALSE(result.ok) << command;
    EXPECT_EQ(result.error, error) << command;
  }
}

// Nothing can be escaped inside single quotes, so a quote in the text closes the quoted part, adds
// an escaped quote and opens it again: it's becomes 'it'\''s'.
std::string shell_quote(const std::string& text) {
  std::string out = "'";
  for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

std::vector<std::string> split_nul(const std::string& record) {
  std::vector<std::string> out;
  std::size_t start = 0;
  // Only text closed by a NUL counts as a field, so an empty argument is kept as an empty string
  // and anything after the last NUL is dropped.
  for (std::size_t end; (end = record.find('\0', start)) != std::string::npos; start = end + 1) {
    out.push_back(record.substr(start, end - start));
  }
  return out;
}

// Runs in a scratch folder so that anything a shell might have done shows up there.
class OpenInEditor : public ::testing::Test {
 protected:
  // The old folder must be read before the move. TearDown returns to it before the members are
  // destroyed, so the process is not inside the scratch folder when that is removed.
  void SetUp() override {
    test::write_file(dir / "x", "keep me");
    original_dir = fs::current_path();
    fs::current_path(dir.path());
  }
  void TearDown() override { fs::current_path(original_dir); }

  // The editor runs on its own after the call has returned, so its record has to be awaited.
  // ASSERT cannot be used in a function that returns a value; after a time-out the missing file
  // reads as empty and gives an empty list.
  std::vector<std::string> recorded() {
    EXPECT_TRUE(test::wait_for_file(record)) << "the editor never started";
    return split_nul(test::read_file(record));
  }
  // The names are the ones the commands would touch if a shell ran them, and x is the file that rm
  // -rf x would delete.
  void expect_no_shell_ran() {
    for (const char* name : {"pwned", "pwned2", "pwned3"}) {
      EXPECT_FALSE(fs::exists(dir / name)) << name;
      EXPECT_FALSE(fs::exists(original_dir / name)) << name;
    }
    EXPECT_TRUE(fs::exists(dir / "x"));
  }

  // Members are built in this order: record needs dir, and record_env needs record. The variable
  // is thus set before the test body starts the recorder, which inherits it.
  TempFolder dir;
  fs::path original_dir;
  fs::path record = dir / "argv-record";
  test::ScopedEnv record_env{"WS_ARGV_RECORD", record.string()};
  std::string recorder = test::helper_program("ws_argv_recorder").string();
};

TEST_F(OpenInEditor, PassesCommandWordsAndPathAsLiteralArguments) {
  std::string command = "  " + shell_quote(recorder) +
                        " --flag '; rm -rf x' \"$(touch pwned)\" `touch pwned2` \"it's\" 'say \"hi\"'"
                        " two\\ words $HOME;touch pwned3 |  ";
  std::string path = "/work/my project/; rm -rf x $(touch pwned) `touch pwned2` it's \"q\" naïve.md";

  CommandResult result = open_in_editor(Json{{"command", command}, {"path", path}, {"line", nullptr}});
  ASSERT_TRUE(result.ok) << result.error;
  EXPECT_TRUE(result.value.is_null());

  // The double quotes are gone but $(touch pwned) is still text. The backquoted part, having no
  // quotes around it, splits at its space into two words, and $HOME;touch stays whole because only
  // white space separates words.
  EXPECT_EQ(recorded(), (Words{recorder, "--flag", "; rm -rf x", "$(touch pwned)", "`touch", "pwned2`", "it's",
                               "say \"hi\"", "two words", "$HOME;touch", "pwned3", "|", "--", path}));
  expect_no_shell_ran();
}

TEST_F(OpenInEditor, GoesToTheLineWithTheGoToForm) {
  std::string path = "/work/src/App.ts; touch pwned";
  CommandResult result = open_in_editor(Json{{"command", shell_quote(recorder)}, {"path", path}, {"line", 12}});
  ASSERT_TRUE(result.ok) << result.error;
  EXPECT_EQ(recorded(), (Words{recorder, "-g", "--", path + ":12"}));
  expect_no_shell_ran();
}

// An absent key must act like the explicit null in the first fixture test: no -g and no number
// after the path.
TEST_F(OpenInEditor, TreatsAMissingLineAsNone) {
  CommandResult result = open_in_editor(Json{{"command", shell_quote(recorder)}, {"path", "/w/a.ts"}});
  ASSERT_TRUE(result.ok) << result.error;
  EXPECT_EQ(recorded(), (Words{recorder, "--", "/w/a.ts"}));
}

// A relative path from agent text that looks like an option reaches the editor as a file.
TEST_F(OpenInEditor, APathLikeAnOptionStaysAPath) {
  CommandResult result = open_in_editor(Json{{"command", shell_quote(recorder)}, {"path", "--new-window"}, {"line", 3}});
  ASSERT_TRUE(result.ok) << result.error;
  EXPECT_EQ(recorded(), (Words{recorder, "-g", "--", "--new-window:3"}));
}

}  // namespace
}  // namespace veldrane::workspace
