#pragma once
// Finding a Node runtime along the PATH, and the rules that tell a real runtime from
// a placeholder. The Windows rules (PATHEXT, store stubs) are kept as plain functions
// so they stay tested on every platform.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace veldrane::rpc {

inline constexpr std::uint64_t kMinPathRuntimeBytes = 100'000;

// The entries of a PATH-like value, in order. Empty entries are dropped: POSIX reads
// them as the current folder, and a runtime must not be picked up from wherever the
// host happens to be started.
std::vector<std::string> split_search_path(std::string_view value, char separator);

// The file names to look for in each folder: a name whose extension is one of
// `pathext` (compared without regard to case) is looked for unchanged, any other name
// with each extension appended in order. Without PATHEXT (POSIX) only the name itself.
std::vector<std::string> names_to_search(std::string_view name, const std::optional<std::vector<std::string>>& pathext);

// Store-installed app stubs live below a "WindowsApps" folder and are not runtimes.
bool is_store_stub(std::string_view path);

// "path (N bytes)" or "path (N bytes, MS Store shim)", as listed to the user.
std::string skipped_entry(std::string_view path, std::uint64_t size, bool store_stub);

// The error text when no runtime on the PATH was accepted.
std::string node_not_found_message(const std::vector<std::string>& skipped);

// Every executable regular file named as `names` says (each name in turn, folders in
// PATH order), as the folder joined with the name.
std::vector<std::filesystem::path> find_executables(const std::vector<std::string>& names,
                                                    const std::vector<std::string>& folders);

// The size of a file, 0 when it cannot be read.
std::uint64_t size_or_zero(const std::filesystem::path& path);

}  // namespace veldrane::rpc
