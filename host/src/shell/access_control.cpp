/*
 * Decides whether a bridge call may run, and reduces addresses to the origin form that this
 * decision compares. The origin is tested before the name, so a call from elsewhere is refused
 * even for a listed operation.
 */
#include "shell/access_control.hpp"

#include "shell/app_identity.hpp"
#include "shell/facility_operations.hpp"

#include <algorithm>
#include <cctype>

namespace veldrane::shell {

AccessDecision check(std::string_view operation, std::string_view origin) {
  // An exact, case-sensitive comparison, so callers must pass the lower-case form origin_of
  // produces; its "null" never matches.
  if (origin != kAppOrigin) {
    return {false, "call refused: origin " + std::string(origin) + " is not the built-in content"};
  }
  if (std::find(kHostCommands.begin(), kHostCommands.end(), operation) != kHostCommands.end()) {
    return {true, {}};
  }
  auto granted = std::find_if(kFacilityOperations.begin(), kFacilityOperations.end(),
                              [&](const FacilityOperation& op) { return op.name == operation; });
  if (granted != kFacilityOperations.end()) return {true, {}};
  return {false, std::string(operation) + " not allowed"};
}

std::string origin_of(std::string_view uri) {
  auto scheme_end = uri.find("://");
  if (scheme_end == std::string_view::npos || scheme_end == 0) return "null";
  auto authority_start = scheme_end + 3;
  auto authority_end = uri.find_first_of("/?#", authority_start);
  auto authority = uri.substr(authority_start, authority_end == std::string_view::npos
                                                    ? std::string_view::npos
                                                    : authority_end - authority_start);
  // Credentials are not part of an origin.
  if (auto at = authority.rfind('@'); at != std::string_view::npos) authority.remove_prefix(at + 1);
  if (authority.empty()) return "null";
  std::string origin(uri.substr(0, scheme_end));
  std::transform(origin.begin(), origin.end(), origin.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  origin += "://";
  // A port is kept as written, even a scheme's default one.
  for (char c : authority) origin += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return origin;
}

}  // namespace veldrane::shell
