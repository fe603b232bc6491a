#pragma once
// Unpacks a release tarball (tar, gzip/xz/zstd-compressed) into a folder with
// libarchive. Only folders and regular files are accepted, each below the
// target folder: the package was verified, but its layout is still checked.

#include "update/status.hpp"

#include <filesystem>

namespace veldrane::update {

// Reads the archive from `fd` (from its start) into `into`, which must exist.
Status unpack_package(int fd, const std::filesystem::path& into);

}  // namespace veldrane::update
