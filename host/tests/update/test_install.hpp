#pragma once
// The install an update replaces in tests: version 0.53.0 of a tarball install,
// as the release tarball lays it out.

#include "minisign_tool.hpp"

#include <filesystem>
#include <set>
#include <string>

namespace veldrane::update::testing {

inline void write_old_install(const std::filesystem::path& root) {
  write_file(root / "install.json",
             R"({"product": "Veldrane", "version": "0.53.0", "platform": "linux-x86_64", "kind": "tarball"})");
  write_file(root / "bin/veldrane", "old program");
  std::filesystem::permissions(root / "bin/veldrane", std::filesystem::perms(0755));
}

// What sits in the install's parent folder: after an update, or a refused one,
// only the install itself.
inline std::set<std::string> names_beside(const std::filesystem::path& root) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(root.parent_path())) names.insert(entry.path().filename());
  return names;
}

}  // namespace veldrane::update::testing
