#pragma once
// Fetching a release package into a private temporary file and checking its
// minisign signature against the release key. The file has no name (it is
// unlinked at once), so nothing else can open or swap it between the check
// and the installation.

#include "platform/file_descriptor.hpp"
#include "update/http_fetch.hpp"
#include "update/release_manifest.hpp"
#include "update/updater_config.hpp"

namespace veldrane::update {

// A package downloaded and verified: its bytes stay in `file`.
struct VerifiedPackage {
  ReleasePackage release;
  platform::FileDescriptor file;
  std::uint64_t size = 0;
};

Result<VerifiedPackage> download_verified_package(const ReleasePackage& release, const UpdaterConfig& config,
                                                  const DownloadObserver& observer);

// Checks the signature of the bytes in `fd` (all of them).
Status verify_package_file(int fd, const MinisignPublicKey& key, const MinisignSignature& signature);

}  // namespace veldrane::update
