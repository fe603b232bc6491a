/*
 * Looks up the executable and the current folder through the error_code overloads, so a lookup the
 * system refuses comes back as an empty optional instead of a thrown filesystem_error.
 */
#include "platform/paths.hpp"

#include <system_error>

namespace veldrane::platform {

std::optional<std::filesystem::path> executable_path() {
  std::error_code ec;
  auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec || exe.empty()) return std::nullopt;
  return exe;
}

std::optional<std::filesystem::path> executable_dir() {
  auto exe = executable_path();
  if (!exe) return std::nullopt;
  return exe->parent_path();
}

CurrentDir current_dir() {
  std::error_code ec;
  auto path = std::filesystem::current_path(ec);
  if (ec) return {std::nullopt, ec.message()};
  return {std::move(path), {}};
}

}  // namespace veldrane::platform
