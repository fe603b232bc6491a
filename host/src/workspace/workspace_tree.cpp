#include "workspace/workspace_tree.hpp"

#include "platform/utf8.hpp"

#include <algorithm>
#include <array>
#include <string_view>
#include <system_error>

namespace veldrane::workspace {
namespace fs = std::filesystem;

namespace {

struct Child {
  std::string name;  // raw bytes, as the file system has it
  bool is_dir;
};

// The readable, non-link entries of `dir`, in listing order; empty when it cannot be read.
std::vector<Child> sorted_children(const fs::path& dir) {
  std::vector<Child> children;
  std::error_code ec;
  fs::directory_iterator it(dir, ec), end;
  for (; !ec && it != end; it.increment(ec)) {
    // The entry's own type as read from the folder, links not followed.
    fs::file_status status = it->symlink_status(ec);
    if (ec) {
      ec.clear();
      continue;  // vanished meanwhile
    }
    if (fs::is_symlink(status)) continue;
    children.push_back({it->path().filename().string(), fs::is_directory(status)});
  }
  std::sort(children.begin(), children.end(), [](const Child& a, const Child& b) {
    if (a.is_dir != b.is_dir) return a.is_dir;
    return a.name < b.name;  // std::string compares bytes as unsigned char
  });
  return children;
}

struct Walk {
  std::uint32_t depth_limit;
  std::vector<TreeEntry> entries;

  void visit(const fs::path& dir, const std::string& shown, std::uint32_t depth) {
    if (depth > depth_limit || entries.size() >= kTreeEntryLimit) return;
    for (const Child& child : sorted_children(dir)) {
      if (entries.size() >= kTreeEntryLimit) return;
      std::string name = platform::utf8_lossy(child.name);
      if (is_skipped_tree_name(name)) continue;
      // path::operator/ adds a separator only when `shown` does not already end in one.
      std::string path = (fs::path(shown) / name).string();
      entries.push_back({path, depth, child.is_dir, name});
      if (child.is_dir) visit(dir / child.name, path, depth + 1);
    }
  }
};

}  // namespace

bool is_skipped_tree_name(std::string_view name) {
  static constexpr std::array<std::string_view, 5> kSkipped = {"node_modules", "dist", "build",
                                                              "target", "out"};
  return name.starts_with('.') || std::find(kSkipped.begin(), kSkipped.end(), name) != kSkipped.end();
}

std::vector<TreeEntry> walk_workspace_tree(const std::string& root, std::uint32_t max_depth) {
  Walk walk{std::min(max_depth, kTreeDepthLimit), {}};
  walk.visit(fs::path(root), root, 0);
  return std::move(walk.entries);
}

Json tree_entry_json(const TreeEntry& entry) {
  return Json{{"path", entry.path},
              {"depth", entry.depth},
              {"kind", entry.is_dir ? "dir" : "file"},
              {"name", entry.name}};
}

}  // namespace veldrane::workspace
