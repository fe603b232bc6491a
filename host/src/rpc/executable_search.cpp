/*
 * Turns a PATH value and program names into an ordered list of executable files, and words the
 * report on those turned down. The caller splits the path and expands the names, passes both to
 * find_executables, then judges each match by its size and is_store_stub. File system errors are
 * not reported: such a file counts as no match or as zero bytes.
 */
#include "rpc/executable_search.hpp"

#include <unistd.h>

#include <algorithm>
#include <system_error>

namespace veldrane::rpc {
namespace {

char ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

std::string lower(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(), ascii_lower);
  return out;
}

// The file type is checked as well because a folder can also pass the X_OK test.
bool is_executable_file(const std::filesystem::path& path) {
  std::error_code ec;
  return std::filesystem::is_regular_file(path, ec) && ::access(path.c_str(), X_OK) == 0;
}

}  // namespace

std::vector<std::string> split_search_path(std::string_view value, char separator) {
  std::vector<std::string> entries;
  while (true) {
    const std::size_t end = value.find(separator);
    // Without a further separator, end is npos and substr takes the rest. "/a::/b" gives "/a" and
    // "/b".
    std::string_view entry = value.substr(0, end);
    if (!entry.empty()) entries.emplace_back(entry);
    if (end == std::string_view::npos) break;
    value.remove_prefix(end + 1);
  }
  return entries;
}

std::vector<std::string> names_to_search(std::string_view name, const std::optional<std::vector<std::string>>& pathext) {
  if (!pathext) return {std::string(name)};
  // The extension keeps its dot, so the listed ones must start with one. With .EXE and .CMD
  // listed, "node.exe" stays as it is, while "node" becomes "node.EXE" and "node.CMD".
  const std::size_t dot = name.rfind('.');
  if (dot != std::string_view::npos) {
    const std::string extension = lower(name.substr(dot));
    for (const auto& listed : *pathext) {
      if (lower(listed) == extension) return {std::string(name)};
    }
  }
  std::vector<std::string> names;
  for (const auto& listed : *pathext) names.push_back(std::string(name) + listed);
  return names;
}

bool is_store_stub(std::string_view path) { return lower(path).find("windowsapps") != std::string::npos; }

std::string skipped_entry(std::string_view path, std::uint64_t size, bool store_stub) {
  std::string entry(path);
  entry += " (" + std::to_string(size) + " bytes";
  if (store_stub) entry += ", MS Store shim";
  entry += ")";
  return entry;
}

std::string node_not_found_message(const std::vector<std::string>& skipped) {
  std::string message = "node not found in PATH or only stub binaries present.";
  if (!skipped.empty()) {
    message += " Skipped: ";
    for (std::size_t i = 0; i < skipped.size(); ++i) {
      if (i > 0) message += "; ";
      message += skipped[i];
    }
    message += ".";
  }
  message += "\nInstall Node 22 from nodejs.org and reopen Veldrane.";
  return message;
}

std::vector<std::filesystem::path> find_executables(const std::vector<std::string>& names,
                                                    const std::vector<std::string>& folders) {
  std::vector<std::filesystem::path> found;
  // Names form the outer loop, so the first name in the last folder still comes before the second
  // name in the first folder.
  for (const auto& name : names) {
    for (const auto& folder : folders) {
      std::filesystem::path candidate = std::filesystem::path(folder) / name;
      if (is_executable_file(candidate)) found.push_back(std::move(candidate));
    }
  }
  return found;
}

std::uint64_t size_or_zero(const std::filesystem::path& path) {
  std::error_code ec;
  const auto size = std::filesystem::file_size(path, ec);
  // On failure file_size returns the largest possible value, which would pass every minimum size
  // check if ec were ignored.
  return ec ? 0 : static_cast<std::uint64_t>(size);
}

}  // namespace veldrane::rpc
