/*
 * Turns the page's JSON arguments into calls on the workspace functions. Each command reads its
 * fields through a CommandArgs, checks ok() once after the last read and only then acts, so a
 * value must not be used before that check. The two listing commands also require an existing
 * folder and build their JSON array entry by entry; the others pass on the called function's
 * result.
 */
#include "workspace/workspace_commands.hpp"

#include "workspace/command_args.hpp"
#include "workspace/editor_command.hpp"
#include "workspace/git_status.hpp"
#include "workspace/pasted_images.hpp"
#include "workspace/text_file.hpp"
#include "workspace/workspace_tree.hpp"

#include <chrono>
#include <system_error>

namespace veldrane::workspace {
namespace {

// The error_code overload answers false for a path that cannot be examined, where the other
// overload would throw.
bool is_folder(const std::string& root) {
  std::error_code ec;
  return !root.empty() && std::filesystem::is_directory(root, ec);
}

}  // namespace

CommandResult open_in_editor(const Json& args) {
  CommandArgs in(args);
  std::string_view command = in.text("command");
  std::string path(in.text("path"));
  auto line = in.optional_u32("line");
  if (!in.ok()) return CommandResult::failure(in.error());
  return launch_editor(command, path, line);
}

CommandResult list_workspace_tree(const Json& args) {
  CommandArgs in(args);
  std::string root(in.text("root"));
  // A large value is not refused: the walk caps it at 4, and 0 still lists the root's direct
  // children.
  std::uint32_t max_depth = in.u32("maxDepth");
  if (!in.ok()) return CommandResult::failure(in.error());
  if (!is_folder(root)) return CommandResult::failure("not a directory: " + root);
  Json entries = Json::array();
  for (const TreeEntry& entry : walk_workspace_tree(root, max_depth)) {
    entries.push_back(tree_entry_json(entry));
  }
  return CommandResult::success(std::move(entries));
}

CommandResult git_status(const Json& args) {
  CommandArgs in(args);
  std::string root(in.text("root"));
  if (!in.ok()) return CommandResult::failure(in.error());
  if (!is_folder(root)) return CommandResult::failure("not a directory: " + root);
  // Started as an array so that a result without entries is [] and not null.
  Json entries = Json::array();
  for (const GitStatusEntry& entry : read_git_status(root)) {
    entries.push_back(git_status_entry_json(entry));
  }
  return CommandResult::success(std::move(entries));
}

CommandResult write_text_file(const Json& args) {
  CommandArgs in(args);
  std::string path(in.text("path"));
  // NUL is allowed in the content only; the path is read without that permission.
  std::string_view content = in.text("content", /*allow_nul=*/true);
  if (!in.ok()) return CommandResult::failure(in.error());
  return write_text(path, content);
}

CommandResult save_clipboard_image(const Json& args) {
  CommandArgs in(args);
  std::string bytes = in.bytes("bytes");
  auto extension = in.optional_text("extension");
  if (!in.ok()) return CommandResult::failure(in.error());
  return save_pasted_image(pasted_images_dir(), bytes, extension, std::chrono::system_clock::now());
}

}  // namespace veldrane::workspace
