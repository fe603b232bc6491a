/*
 * Builds the new install in a staging folder beside the old one, checks it, and only then lets the
 * two trade places. install_over drives the sequence through InstallSteps, whose methods wrap the
 * filesystem work and turn failures into error text. The swap is a single exchange where the
 * system supports it and a pair of renames otherwise. A failure before the swap drops the staging
 * folder and leaves the old install as it was; after the swap, that folder holds the old install
 * and is removed.
 */
#include "update/install_swap.hpp"

#include "update/install_record.hpp"
#include "update/package_unpack.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

namespace veldrane::update {
namespace {

namespace fs = std::filesystem;

// Reads errno, which later library calls may change, so it belongs right after the call that
// failed.
std::string system_error(const std::string& what) { return what + ": " + std::strerror(errno); }

// The one folder the package unpacked into.
Result<fs::path> single_top_folder(const fs::path& staging) {
  std::error_code ec;
  fs::path found;
  int count = 0;
  for (const auto& entry : fs::directory_iterator(staging, ec)) {
    ++count;
    found = entry.path();
  }
  // A folder that cannot be opened gives a loop with no rounds, so ec is tested before the count
  // is trusted to mean anything.
  if (ec) return Result<fs::path>::failure("cannot read the unpacked package: " + ec.message());
  // symlink_status does not follow links, so a link to a folder is refused even when it is the
  // only entry.
  if (count != 1 || !fs::is_directory(fs::symlink_status(found))) {
    return Result<fs::path>::failure("the package does not hold exactly one folder");
  }
  return Result<fs::path>::success(found);
}

}  // namespace

Result<fs::path> InstallSteps::make_staging_folder(const fs::path& parent, const std::string& prefix) {
  // mkdtemp creates the folder and overwrites the six X in place with a unique ending, so the
  // string must be writable and afterwards holds the real path.
  std::string pattern = (parent / (prefix + "XXXXXX")).string();
  if (::mkdtemp(pattern.data()) == nullptr) {
    return Result<fs::path>::failure(system_error("cannot make a folder beside the install in " + parent.string()));
  }
  return Result<fs::path>::success(fs::path(pattern));
}

Status InstallSteps::unpack(int package_fd, const fs::path& into) { return unpack_package(package_fd, into); }

Status InstallSteps::exchange(const fs::path& a, const fs::path& b, bool& unsupported) {
  unsupported = false;
  if (::renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE) == 0) return succeeded();
  // These codes mean that the kernel or the filesystem cannot exchange two names, which
  // install_over answers with plain renames. Other errors, such as missing permission, end the
  // update. errno is read here before building the message can change it.
  unsupported = errno == EINVAL || errno == ENOSYS || errno == ENOTSUP;
  return failed(system_error("cannot swap " + a.string() + " and " + b.string()));
}

Status InstallSteps::rename(const fs::path& from, const fs::path& to) {
  if (::rename(from.c_str(), to.c_str()) == 0) return succeeded();
  return failed(system_error("cannot rename " + from.string() + " to " + to.string()));
}

Status InstallSteps::remove_all(const fs::path& path) {
  std::error_code ec;
  fs::remove_all(path, ec);
  if (ec) return failed("cannot remove " + path.string() + ": " + ec.message());
  return succeeded();
}

Status check_unpacked_install(const fs::path& folder, const ExpectedInstall& expected) {
  std::ifstream file(folder / kInstallRecordName, std::ios::binary);
  if (!file) return failed("the package has no install.json");
  std::stringstream text;
  text << file.rdbuf();
  auto record = parse_install_record(text.str());
  // The parser's messages begin with the file's name, so this reads "the package's install.json
  // has no version".
  if (!record) return failed("the package's " + record.error());
  if (record->kind != "tarball") return failed("the package is not a tarball install but " + record->kind);
  // Compared as plain text: 1.2 and 1.2.0 count as different versions.
  if (record->version != expected.version) {
    return failed("the package holds version " + record->version + ", not the offered " + expected.version);
  }
  if (record->platform != expected.platform) {
    return failed("the package is for " + record->platform + ", not " + expected.platform);
  }
  struct stat program {};
  const fs::path path = folder / kInstalledProgram;
  // lstat looks at the entry itself, so a link to a program is refused; it must be a regular file
  // with the owner's execute bit set.
  if (::lstat(path.c_str(), &program) != 0 || !S_ISREG(program.st_mode) || (program.st_mode & S_IXUSR) == 0) {
    return failed("the package has no program at " + std::string(kInstalledProgram));
  }
  return succeeded();
}

Status install_over(int package_fd, const fs::path& install_root, const ExpectedInstall& expected,
                    InstallSteps& steps) {
  const fs::path parent = install_root.parent_path();
  // A sibling of the install is normally on the same filesystem, which both kinds of swap require.
  // For an install folder named app the prefix is ".app.update-".
  auto staging = steps.make_staging_folder(parent, "." + install_root.filename().string() + ".update-");
  if (!staging) return failed(staging.error());
  // Until the swap, removing the staging folder undoes everything.
  auto abandon = [&](const std::string& error) {
    (void)steps.remove_all(*staging);
    return failed(error);
  };

  if (auto unpacked = steps.unpack(package_fd, *staging); !unpacked) return abandon(unpacked.error());
  auto fresh = single_top_folder(*staging);
  if (!fresh) return abandon(fresh.error());
  // Checked while the old install is still in place, so a wrong package costs nothing but the
  // staging folder.
  if (auto fit = check_unpacked_install(*fresh, expected); !fit) return abandon(fit.error());

  bool unsupported = false;
  // Success means the names have changed places: install_root is the new copy and *fresh now names
  // the old one.
  if (auto swapped = steps.exchange(*fresh, install_root, unsupported); !swapped) {
    if (!unsupported) return abandon(swapped.error());
    // Two renames; between them the install's name is briefly free.
    const fs::path previous = *staging / "previous";
    // If this first rename fails nothing has moved yet, so the staging folder can still be
    // dropped.
    if (auto moved = steps.rename(install_root, previous); !moved) return abandon(moved.error());
    // The old install is inside the staging folder from here on, so abandon, which deletes that
    // folder, may run only after the old install has been moved back.
    if (auto placed = steps.rename(*fresh, install_root); !placed) {
      if (auto restored = steps.rename(previous, install_root); !restored) {
        // Keep the staging folder: it now holds the only copy of the old install.
        return failed(placed.error() + "; putting the previous install back failed too (" + restored.error() +
                      "): it is kept at " + previous.string());
      }
      return abandon(placed.error());
    }
  }
  // The old install now sits in the staging folder. The running program keeps
  // its open files; a folder that cannot be removed is only wasted space.
  (void)steps.remove_all(*staging);
  return succeeded();
}

}  // namespace veldrane::update
