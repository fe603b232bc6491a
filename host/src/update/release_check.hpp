#pragma once
// The check for a newer release: the manifest endpoints are asked in order;
// one that cannot be reached, is too slow, answers an error or anything but a
// usable manifest is passed over for the next. The first usable manifest decides.

#include "update/release_manifest.hpp"
#include "update/updater_config.hpp"

#include <optional>

namespace veldrane::update {

// The package of a newer release, none when the running version is the newest,
// or the reasons every endpoint failed.
Result<std::optional<ReleasePackage>> check_for_update(const UpdaterConfig& config);

}  // namespace veldrane::update
