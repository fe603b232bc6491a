/*
 * Opens the file with flags chosen by the mode, writes until no bytes are left, closes it and
 * reports the first error met. Empty input still creates or truncates the file.
 */
#include "workspace/file_io.hpp"

#include "workspace/system_error.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace veldrane::workspace {

std::optional<WriteError> write_whole_file(const std::filesystem::path& path, std::string_view bytes,
                                           WriteMode mode, int folder) {
  auto failure = [](int code) { return WriteError{code, system_error_text(code)}; };
  int flags = O_WRONLY | O_CREAT | O_CLOEXEC;
  flags |= mode == WriteMode::replace ? O_TRUNC : O_EXCL | O_NOFOLLOW;
  int fd = ::openat(folder, path.c_str(), flags, mode == WriteMode::replace ? 0666 : 0600);
  if (fd < 0) return failure(errno);

  int error = 0;
  // A write may take only part of the bytes; the loop goes on with the rest and repeats a call
  // that a signal interrupted.
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      error = errno;
      break;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  // Some file systems report a failed write only when the file is closed.
  if (::close(fd) != 0 && error == 0 && errno != EINTR) error = errno;
  if (error == 0) return std::nullopt;
  // With create_new the file is certainly this call's own, so it may be removed; with replace it
  // may have existed before.
  if (mode == WriteMode::create_new) ::unlinkat(folder, path.c_str(), 0);
  return failure(error);
}

}  // namespace veldrane::workspace
