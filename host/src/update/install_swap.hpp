#pragma once
// Installing a verified package over the running install: unpack it beside the
// install, check what was unpacked, swap the two folders with renames, and
// remove the old one. A failure at any step leaves the old install in place
// and working, and is reported; nothing half-done stays behind.

#include "update/status.hpp"

#include <filesystem>
#include <string>

namespace veldrane::update {

// The file system steps, one call each, so a test can fail any of them.
class InstallSteps {
 public:
  virtual ~InstallSteps() = default;
  // A new, private folder in `parent` whose name starts with `prefix`.
  virtual Result<std::filesystem::path> make_staging_folder(const std::filesystem::path& parent,
                                                            const std::string& prefix);
  virtual Status unpack(int package_fd, const std::filesystem::path& into);
  // Exchanges two folders in one step; fails with `unsupported` set where the
  // file system cannot, and the swap then falls back to two renames.
  virtual Status exchange(const std::filesystem::path& a, const std::filesystem::path& b, bool& unsupported);
  virtual Status rename(const std::filesystem::path& from, const std::filesystem::path& to);
  virtual Status remove_all(const std::filesystem::path& path);
};

// What the unpacked package must be.
struct ExpectedInstall {
  std::string version;
  std::string platform;
};

// Checks an unpacked install folder: its install.json names the expected version
// and platform and a tarball install, and its program is an executable file.
Status check_unpacked_install(const std::filesystem::path& folder, const ExpectedInstall& expected);

// Replaces the install at `install_root` with the package in `package_fd`.
Status install_over(int package_fd, const std::filesystem::path& install_root, const ExpectedInstall& expected,
                    InstallSteps& steps);

}  // namespace veldrane::update
