#pragma once
// Writing a text file the user chose (the conversation export).

#include "shell/host_api.hpp"

#include <string>
#include <string_view>

namespace veldrane::workspace {

// Creates the file or replaces its whole content; the folder must exist.
// Null on success, "write failed: " and the system's text otherwise.
CommandResult write_text(const std::string& path, std::string_view content);

}  // namespace veldrane::workspace
