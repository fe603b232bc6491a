#pragma once
// What the updater works with: the manifest addresses, tried in order, the
// release key, the running version and the platform. The addresses and the key
// are build-time settings (CMake: VELDRANE_UPDATE_ENDPOINTS, VELDRANE_UPDATE_PUBKEY).
//
// Builds configured with VELDRANE_UPDATER_OVERRIDES=ON (development and test
// builds, never a release) also honour the variables VELDRANE_UPDATE_ENDPOINTS
// (addresses separated by white space) and VELDRANE_UPDATE_PUBKEY, and accept
// plain http; in a release build the code that reads them is not compiled in.

#include "update/http_fetch.hpp"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace veldrane::update {

struct UpdaterConfig {
  std::vector<std::string> endpoints;
  std::string pubkey;  // the minisign public key file's text, base64-encoded
  std::string current_version;
  std::string platform;
  FetchOptions fetch;
};

// Whether this build honours the run-time overrides.
bool overrides_honoured();

using EnvLookup = std::function<const char*(const char* name)>;

UpdaterConfig updater_config(std::string_view current_version, const EnvLookup& env);

// The build's own settings, generated from CMake's cache.
const std::vector<std::string>& built_in_endpoints();
std::string_view built_in_pubkey();

}  // namespace veldrane::update
