/*
 * Asks the configured endpoints in turn and returns what the first usable manifest decides. The
 * reasons for passing endpoints over are collected along the way and reported only if none
 * decides.
 */
#include "update/release_check.hpp"

namespace veldrane::update {

Result<std::optional<ReleasePackage>> check_for_update(const UpdaterConfig& config) {
  using R = Result<std::optional<ReleasePackage>>;
  if (config.endpoints.empty()) return R::failure("no update address is configured");
  std::string reasons;
  auto pass_over = [&reasons](const std::string& url, const std::string& why) {
    reasons += (reasons.empty() ? "" : "; ") + url + ": " + why;
  };

  for (const auto& url : config.endpoints) {
    if (!is_fetchable_url(url, config.fetch.allow_http)) {
      pass_over(url, "not an https address");
      continue;
    }
    auto body = fetch_text(url, config.fetch);
    if (!body) {
      pass_over(url, body.error());
      continue;
    }
    auto manifest = parse_manifest(*body);
    if (!manifest) {
      pass_over(url, manifest.error());
      continue;
    }
    // Ends the search: later endpoints are not asked, even if they might offer something newer.
    if (!is_newer_version(manifest->version, config.current_version)) return R::success(std::nullopt);
    auto package = package_for_platform(*body, config.platform, config.fetch.allow_http);
    // A newer release without a usable package for this platform does not decide; the next
    // endpoint gets its turn.
    if (!package) {
      pass_over(url, package.error());
      continue;
    }
    return R::success(std::move(package.value()));
  }
  return R::failure("no update server answered usefully (" + reasons + ")");
}

}  // namespace veldrane::update
