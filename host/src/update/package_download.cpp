/*
 * Downloads a release package into an unnamed temporary file and returns it only if its signature
 * verifies. The release key is parsed first, then the file is created, filled by the download and
 * mapped into memory for the check. One descriptor serves all these steps and moves into the
 * result, so the bytes that were checked are the ones handed on.
 */
#include "update/package_download.hpp"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace veldrane::update {
namespace {

// An anonymous file, created in a folder only this user can enter.
Result<platform::FileDescriptor> private_temporary_file() {
  using R = Result<platform::FileDescriptor>;
  std::error_code ec;
  const auto base = std::filesystem::temp_directory_path(ec);
  if (ec) return R::failure("no temporary folder: " + ec.message());
  std::string folder = (base / "veldrane-update-XXXXXX").string();
  // Replaces the X's in place, so `folder` holds the real name afterwards.
  if (::mkdtemp(folder.data()) == nullptr) {
    return R::failure(std::string("cannot make a temporary folder: ") + std::strerror(errno));
  }
  std::string file = folder + "/package-XXXXXX";
  platform::FileDescriptor fd(::mkostemp(file.data(), O_CLOEXEC));
  // Kept now, because unlink and rmdir may overwrite errno.
  const int error = errno;
  // The file's name must go first, as rmdir only removes an empty folder. The open descriptor
  // keeps the contents alive.
  if (fd) ::unlink(file.c_str());
  ::rmdir(folder.c_str());
  if (!fd) return R::failure(std::string("cannot make a temporary file: ") + std::strerror(error));
  return R::success(std::move(fd));
}

}  // namespace

Status verify_package_file(int fd, const MinisignPublicKey& key, const MinisignSignature& signature) {
  struct stat info {};
  if (::fstat(fd, &info) != 0) return failed(std::string("cannot read the download: ") + std::strerror(errno));
  const auto size = static_cast<std::size_t>(info.st_size);
  // mmap refuses a length of zero, so an empty file is checked as an empty message.
  if (size == 0) return verify_signature(key, signature, {});
  // Mapping starts at offset 0 whatever the descriptor's position, so no rewind is needed after
  // the download.
  void* bytes = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
  if (bytes == MAP_FAILED) return failed(std::string("cannot read the download: ") + std::strerror(errno));
  // Held in a variable so that the mapping is released on success and failure alike.
  auto verdict = verify_signature(key, signature, {static_cast<const std::uint8_t*>(bytes), size});
  ::munmap(bytes, size);
  return verdict;
}

Result<VerifiedPackage> download_verified_package(const ReleasePackage& release, const UpdaterConfig& config,
                                                  const DownloadObserver& observer) {
  using R = Result<VerifiedPackage>;
  // Before any byte is fetched: a build whose key is unusable can verify nothing.
  auto key = parse_public_key_setting(config.pubkey);
  if (!key) return R::failure("this build's release key is unusable: " + key.error());

  auto file = private_temporary_file();
  if (!file) return R::failure(file.error());
  auto size = download_to_file(release.url, file->get(), config.fetch, observer);
  if (!size) return R::failure("the download failed: " + size.error());
  if (auto verdict = verify_package_file(file->get(), *key, release.signature); !verdict) {
    return R::failure(verdict.error());
  }
  return R::success(VerifiedPackage{release, std::move(file.value()), *size});
}

}  // namespace veldrane::update
