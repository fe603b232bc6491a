/*
 * Runs git and turns its NUL-separated status output into entries of path and kind. Each record is
 * two status letters, a space and the path; a rename or copy is followed by a second field holding
 * the original path.
 */
#include "workspace/git_status.hpp"

#include "platform/run_command.hpp"
#include "platform/utf8.hpp"

namespace veldrane::workspace {
namespace {

// First matching rule wins, so "MM" is modified and "AM" added.
const char* classify(char x, char y) {
  auto either = [&](char c) { return x == c || y == c; };
  if (x == '?' && y == '?') return "untracked";
  if (either('A')) return "added";
  if (either('D')) return "deleted";
  if (either('M')) return "modified";
  if (either('R')) return "renamed";
  return nullptr;
}

}  // namespace

std::vector<GitStatusEntry> parse_porcelain_z(std::string_view output) {
  std::vector<GitStatusEntry> entries;
  bool skip_original_path = false;
  while (!output.empty()) {
    std::size_t end = output.find('\0');
    std::string_view field = output.substr(0, end);
    output.remove_prefix(end == std::string_view::npos ? output.size() : end + 1);

    // Tested before the length: a short original path such as "a" would otherwise be dropped with
    // the flag still set, and the next real record would be lost.
    if (skip_original_path) {
      skip_original_path = false;
      continue;
    }
    if (field.size() <= 3) continue;
    char x = field[0], y = field[1];
    if (const char* kind = classify(x, y)) entries.push_back({platform::utf8_lossy(field.substr(3)), kind});
    // Depends on the letters, not on the kind: "RM" is listed as modified, yet its original path
    // follows all the same. "R  new" and then "old" give one entry, "new".
    skip_original_path = x == 'R' || y == 'R' || x == 'C' || y == 'C';
  }
  return entries;
}

std::vector<GitStatusEntry> read_git_status(const std::filesystem::path& root) {
  platform::CommandRun run = platform::run_command({"git", "status", "--porcelain", "-z"}, root);
  if (!run.succeeded()) return {};
  return parse_porcelain_z(run.out);
}

Json git_status_entry_json(const GitStatusEntry& entry) {
  return Json{{"path", entry.path}, {"kind", entry.kind}};
}

}  // namespace veldrane::workspace
