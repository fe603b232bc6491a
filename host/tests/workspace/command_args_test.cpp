/*
 * Checks how the workspace commands validate their JSON arguments. One table pairs bad arguments
 * with the exact error each must produce, and a second test confirms that both ends of an integer
 * range are accepted. Commands are called directly as functions, and a scratch folder shows
 * whether a refused call did any work.
 */
#include "workspace/workspace_commands.hpp"

#include "test_files.hpp"

#include <gtest/gtest.h>

#include <functional>

namespace veldrane::workspace {
namespace {

using test::TempFolder;
namespace fs = std::filesystem;
using Command = std::function<CommandResult(const Json&)>;

// One refused call. The name only labels failures; the command is what runs.
struct BadArgs {
  const char* command_name;
  Command command;
  Json args;
  std::string error;
};

// Every command refuses bad arguments before doing anything; the scratch
// folder must still be empty afterwards.
TEST(CommandArguments, RefusesMissingOrIllTypedArguments) {
  TempFolder dir;
  // Points TMPDIR at the scratch folder too, so a file created under it would also be caught by
  // the final emptiness check.
  test::ScopedEnv tmpdir("TMPDIR", dir.path().string());
  // The open_in_editor cases mostly name touch as the editor, so a call that got through would
  // create this file and leave visible evidence.
  const std::string file = (dir / "out.txt").string();

  // A case should hold one fault, with the other arguments valid, so that the expected error is
  // the one reached. An absent argument and a null one differ: without maxDepth the error is
  // "missing argument", with null it is a type error. For line and extension the messages allow
  // null. Limits are tested one step outside: 4294967296 is 2 to the power 32, one too many for 32
  // bits, and 256 is one more than a byte holds. The NUL is added as a one-character string
  // because a literal would end there.
  const std::vector<BadArgs> cases = {
      {"open_in_editor", open_in_editor, Json::array(), "arguments must be an object"},
      {"open_in_editor", open_in_editor, nullptr, "arguments must be an object"},
      {"open_in_editor", open_in_editor, {{"path", file}}, "missing argument \"command\""},
      {"open_in_editor", open_in_editor, {{"command", "touch"}}, "missing argument \"path\""},
      {"open_in_editor", open_in_editor, {{"command", 7}, {"path", file}}, "argument \"command\" must be a string"},
      {"open_in_editor", open_in_editor, {{"command", "touch"}, {"path", file}, {"line", "12"}},
       "argument \"line\" must be an unsigned 32-bit integer or null"},
      {"open_in_editor", open_in_editor, {{"command", "touch"}, {"path", file}, {"line", -1}},
       "argument \"line\" must be an unsigned 32-bit integer or null"},
      {"open_in_editor", open_in_editor, {{"command", "touch"}, {"path", file}, {"line", 4294967296LL}},
       "argument \"line\" must be an unsigned 32-bit integer or null"},
      {"open_in_editor", open_in_editor, {{"command", "touch"}, {"path", file}, {"line", 1.5}},
       "argument \"line\" must be an unsigned 32-bit integer or null"},
      {"open_in_editor", open_in_editor, {{"command", "touch"}, {"path", file + std::string(1, '\0') + "x"}},
       "argument \"path\" must not contain a NUL character"},
      {"list_workspace_tree", list_workspace_tree, {{"root", dir.path().string()}}, "missing argument \"maxDepth\""},
      {"list_workspace_tree", list_workspace_tree, {{"root", dir.path().string()}, {"maxDepth", nullptr}},
       "argument \"maxDepth\" must be an unsigned 32-bit integer"},
      {"list_workspace_tree", list_workspace_tree, {{"maxDepth", 2}}, "missing argument \"root\""},
      {"git_status", git_status, {{"root", 1}}, "argument \"root\" must be a string"},
      {"write_text_file", write_text_file, {{"path", file}}, "missing argument \"content\""},
      {"write_text_file", write_text_file, {{"path", file}, {"content", nullptr}},
       "argument \"content\" must be a string"},
      {"write_text_file", write_text_file, {{"path", nullptr}, {"content", "x"}}, "argument \"path\" must be a string"},
      {"save_clipboard_image", save_clipboard_image, Json::object(), "missing argument \"bytes\""},
      {"save_clipboard_image", save_clipboard_image, {{"bytes", "iVBOR"}}, "argument \"bytes\" must be base64 text"},
      {"save_clipboard_image", save_clipboard_image, {{"bytes", "iVBO Rw=="}}, "argument \"bytes\" must be base64 text"},
      {"save_clipboard_image", save_clipboard_image, {{"bytes", {1, 256}}},
       "argument \"bytes\" must be an array of byte values (0 to 255)"},
      {"save_clipboard_image", save_clipboard_image, {{"bytes", {-1}}},
       "argument \"bytes\" must be an array of byte values (0 to 255)"},
      {"save_clipboard_image", save_clipboard_image, {{"bytes", {1.5}}},
       "argument \"bytes\" must be an array of byte values (0 to 255)"},
      {"save_clipboard_image", save_clipboard_image, {{"bytes", {1}}, {"extension", 5}},
       "argument \"extension\" must be a string or null"},
  };
  for (const BadArgs& c : cases) {
    CommandResult result = c.command(c.args);
    EXPECT_FALSE(result.ok) << c.command_name << " " << c.args;
    // The whole message is compared, so rewording an error in a command means changing it here as
    // well.
    EXPECT_EQ(result.error, c.error) << c.command_name << " " << c.args;
  }
  // Checked once after all cases, so a failure here does not tell which command wrote something.
  EXPECT_TRUE(fs::is_empty(dir.path()));
}

TEST(CommandArguments, AcceptsTheWholeUnsigned32BitRange) {
  TempFolder dir;
  test::write_file(dir / "a.txt", "");
  // The two ends of the range, 0 and 2 to the power 32 minus 1. A depth read as a signed 32-bit
  // number would turn the larger into -1.
  for (Json depth : {Json(0), Json(4294967295u)}) {
    CommandResult result = list_workspace_tree(Json{{"root", dir.path().string()}, {"maxDepth", depth}});
    ASSERT_TRUE(result.ok) << result.error;
    // The single file lies directly in the root, so even depth 0 must list it, and the greatest
    // depth finds nothing more.
    EXPECT_EQ(result.value.size(), 1u);
  }
}

}  // namespace
}  // namespace veldrane::workspace
