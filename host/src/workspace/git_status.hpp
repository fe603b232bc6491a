#pragma once
// The changed files of a git working tree, as `git status --porcelain -z` lists them.

#include "shell/host_api.hpp"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace veldrane::workspace {

struct GitStatusEntry {
  std::string path;  // relative to the repository's top folder, "/"-separated
  std::string kind;  // "untracked", "added", "deleted", "modified" or "renamed"

  bool operator==(const GitStatusEntry&) const = default;
};

// Parses the NUL-separated porcelain v1 records. Unmerged paths, copies, type
// changes and other codes yield no entry; a rename's or copy's original path
// (the record after it) is not an entry of its own.
std::vector<GitStatusEntry> parse_porcelain_z(std::string_view output);

// Runs git in `root`; a missing git or a folder outside any repository gives no entries.
std::vector<GitStatusEntry> read_git_status(const std::filesystem::path& root);

Json git_status_entry_json(const GitStatusEntry& entry);

}  // namespace veldrane::workspace
