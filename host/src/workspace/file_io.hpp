#pragma once
// Writing a whole file in one call, with the system's error when it fails.

#include <fcntl.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace veldrane::workspace {

enum class WriteMode {
  replace,    // create the file or truncate it, following links like any editor save
  create_new  // only a file that does not exist yet, never through a link (mode 0600)
};

struct WriteError {
  int code;  // errno
  std::string text;
};

// Writes all of `bytes`. A new file that could not be written completely is
// removed again, so a failure leaves nothing half-written behind. A relative
// `path` is taken from the open folder `folder` when given (AT_FDCWD: the current one).
std::optional<WriteError> write_whole_file(const std::filesystem::path& path, std::string_view bytes,
                                           WriteMode mode, int folder = AT_FDCWD);

}  // namespace veldrane::workspace
