#pragma once
// The workspace commands the page calls through the host bridge. Each takes the
// page's argument object and answers a value or an error text; an argument that
// is missing or of the wrong type is refused before anything happens.

#include "shell/host_api.hpp"

#include <filesystem>

namespace veldrane::workspace {

CommandResult open_in_editor(const Json& args);        // {command, path, line}
CommandResult list_workspace_tree(const Json& args);   // {root, maxDepth}
CommandResult git_status(const Json& args);            // {root}
CommandResult write_text_file(const Json& args);       // {path, content}
CommandResult save_clipboard_image(const Json& args);  // {bytes, extension}

// Where pasted images are saved; the start-up clean-up clears old ones from it.
std::filesystem::path pasted_images_dir();

}  // namespace veldrane::workspace
