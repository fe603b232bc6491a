#pragma once
// The release manifest "latest.json": the newest version and, per platform, the
// package's address and its minisign signature (the signature file's text,
// base64-encoded):
//
//   {"version": "0.54.0", "notes": "...", "pub_date": "2025-01-31T12:00:00Z",
//    "platforms": {"linux-x86_64": {"url": "https://...", "signature": "dW50cnVzdGVk..."}}}
//
// Pure: a fuzzing harness calls these directly.

#include "update/minisign.hpp"
#include "update/semantic_version.hpp"
#include "update/status.hpp"

#include <optional>
#include <string>
#include <string_view>

namespace veldrane::update {

// The platform this build installs, as the manifest names it ("linux-x86_64").
std::string_view this_platform();

struct ReleaseManifest {
  std::string version;  // as written, a semantic version
  std::optional<std::string> notes;
  std::optional<std::string> pub_date;
};

// One platform's package in a manifest.
struct ReleasePackage {
  std::string version;
  std::optional<std::string> notes;
  std::optional<std::string> pub_date;
  std::string url;
  MinisignSignature signature;
};

// Checks the whole shape (every platform entry must hold a string url and
// signature) so a broken manifest is refused as a whole.
Result<ReleaseManifest> parse_manifest(std::string_view json_text);

// The manifest's package for `platform`, with its signature parsed and its
// address checked: https only, unless `allow_http` (test builds).
Result<ReleasePackage> package_for_platform(std::string_view json_text, std::string_view platform, bool allow_http);

// Whether `url` is an absolute http(s) address this updater may fetch.
bool is_fetchable_url(std::string_view url, bool allow_http);

}  // namespace veldrane::update
