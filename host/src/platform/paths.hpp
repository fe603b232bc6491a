#pragma once
// Where the host runs from: its own executable's folder and its current folder.

#include <filesystem>
#include <optional>
#include <string>

namespace veldrane::platform {

// The host's executable as started, and the folder holding it; none when the
// system cannot tell.
std::optional<std::filesystem::path> executable_path();
std::optional<std::filesystem::path> executable_dir();

struct CurrentDir {
  std::optional<std::filesystem::path> path;
  std::string error;  // the system's text when path is empty
};

CurrentDir current_dir();

}  // namespace veldrane::platform
