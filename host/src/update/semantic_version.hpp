#pragma once
// Release versions as semantic versions (MAJOR.MINOR.PATCH, an optional
// pre-release after "-" and build metadata after "+"), the form release
// manifests use. Pure: a fuzzing harness calls these directly.

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace veldrane::update {

struct SemanticVersion {
  std::uint64_t major = 0;
  std::uint64_t minor = 0;
  std::uint64_t patch = 0;
  // Dot-separated identifiers; empty for a release. Build metadata is dropped:
  // it never takes part in ordering.
  std::vector<std::string> prerelease;
};

// One leading "v" is accepted ("v1.2.3"), as manifests often write it. Anything
// else that is not a strict semantic version (leading zeros, empty identifiers,
// numbers too large, white space) gives none.
std::optional<SemanticVersion> parse_version(std::string_view text);

// Precedence as semantic versioning defines it: numbers first, then a
// pre-release sorts below its release, identifiers compared one by one.
std::strong_ordering compare_versions(const SemanticVersion& a, const SemanticVersion& b);

// Whether `offered` is a newer release than `running`; false when either does not parse.
bool is_newer_version(std::string_view offered, std::string_view running);

}  // namespace veldrane::update
