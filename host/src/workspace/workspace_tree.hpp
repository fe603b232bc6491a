#pragma once
// A bounded, depth-first listing of a workspace folder for the page.

#include "shell/host_api.hpp"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace veldrane::workspace {

inline constexpr std::uint32_t kTreeDepthLimit = 4;
inline constexpr std::size_t kTreeEntryLimit = 800;

struct TreeEntry {
  std::string path;  // the root exactly as given, joined with the names below it
  std::uint32_t depth = 0;
  bool is_dir = false;
  std::string name;

  bool operator==(const TreeEntry&) const = default;
};

// Names kept out of the listing: hidden entries and dependency or build output.
bool is_skipped_tree_name(std::string_view name);

// Lists `root` depth first, folders before other entries and each group by the
// bytes of the name; at most min(max_depth, 4) + 1 levels and 800 entries.
// Symbolic links are left out; folders that cannot be read are passed over.
std::vector<TreeEntry> walk_workspace_tree(const std::string& root, std::uint32_t max_depth);

Json tree_entry_json(const TreeEntry& entry);

}  // namespace veldrane::workspace
