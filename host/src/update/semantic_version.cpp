/*
 * Parses semantic versions and orders them, to tell whether an offered release is newer than the
 * running one. parse_version cuts the text from the back: build metadata, then the pre-release,
 * then the three numbers. compare_versions weighs the numbers first and the pre-release
 * identifiers after them. Build metadata is checked but not kept, so it has no influence on the
 * order.
 */
#include "update/semantic_version.hpp"

#include <algorithm>
#include <charconv>

namespace veldrane::update {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_identifier_char(char c) {
  return is_digit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
}
bool all_digits(std::string_view s) { return !s.empty() && std::all_of(s.begin(), s.end(), is_digit); }

// A numeric part: digits only, no leading zero unless it is "0", and it fits.
std::optional<std::uint64_t> number(std::string_view s) {
  if (!all_digits(s) || (s.size() > 1 && s[0] == '0')) return std::nullopt;
  std::uint64_t value = 0;
  auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), value);
  // from_chars reports a value beyond 64 bits as an error, so 18446744073709551616 is refused and
  // does not wrap to 0.
  if (error != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return value;
}

// Dot-separated, each identifier non-empty and of [0-9A-Za-z-].
std::optional<std::vector<std::string>> identifiers(std::string_view s) {
  std::vector<std::string> parts;
  while (true) {
    const auto dot = s.find('.');
    const std::string_view part = s.substr(0, dot);
    // Empty input yields one empty part, so "1.0.0-" is refused just like "1.0.0-a..b".
    if (part.empty() || !std::all_of(part.begin(), part.end(), is_identifier_char)) return std::nullopt;
    parts.emplace_back(part);
    if (dot == std::string_view::npos) return parts;
    s.remove_prefix(dot + 1);
  }
}

std::strong_ordering compare_identifier(const std::string& a, const std::string& b) {
  const bool a_numeric = all_digits(a);
  const bool b_numeric = all_digits(b);
  if (a_numeric && b_numeric) {
    // Numeric identifiers have no leading zeros, so length orders them first.
    if (a.size() != b.size()) return a.size() <=> b.size();
    // At equal length, text order is numeric order. Without the length test, "10" would sort
    // before "9".
    return a <=> b;
  }
  // A numeric identifier ranks below one with letters: "1" comes before "alpha".
  if (a_numeric != b_numeric) return a_numeric ? std::strong_ordering::less : std::strong_ordering::greater;
  return a <=> b;
}

}  // namespace

std::optional<SemanticVersion> parse_version(std::string_view text) {
  if (!text.empty() && text[0] == 'v') text.remove_prefix(1);

  // Has to come before the search for "-", because metadata may contain one: "1.0.0+a-b" has no
  // pre-release.
  if (const auto plus = text.find('+'); plus != std::string_view::npos) {
    if (!identifiers(text.substr(plus + 1))) return std::nullopt;
    text = text.substr(0, plus);
  }
  std::vector<std::string> prerelease;
  // Only the first "-" separates; later ones belong to the identifier, so "1.0.0-x-y" has the
  // single identifier "x-y".
  if (const auto dash = text.find('-'); dash != std::string_view::npos) {
    auto parts = identifiers(text.substr(dash + 1));
    if (!parts) return std::nullopt;
    for (const auto& part : *parts) {
      if (all_digits(part) && !number(part)) return std::nullopt;  // leading zero
    }
    prerelease = std::move(*parts);
    text = text.substr(0, dash);
  }

  std::uint64_t core[3];
  for (int i = 0; i < 3; ++i) {
    const auto dot = text.find('.');
    if ((i < 2) == (dot == std::string_view::npos)) return std::nullopt;
    auto value = number(text.substr(0, dot));
    if (!value) return std::nullopt;
    core[i] = *value;
    text = i < 2 ? text.substr(dot + 1) : std::string_view();
  }
  return SemanticVersion{core[0], core[1], core[2], std::move(prerelease)};
}

std::strong_ordering compare_versions(const SemanticVersion& a, const SemanticVersion& b) {
  if (auto c = a.major <=> b.major; c != 0) return c;
  if (auto c = a.minor <=> b.minor; c != 0) return c;
  if (auto c = a.patch <=> b.patch; c != 0) return c;
  // A release outranks any of its pre-releases.
  if (a.prerelease.empty() != b.prerelease.empty()) {
    return a.prerelease.empty() ? std::strong_ordering::greater : std::strong_ordering::less;
  }
  const std::size_t common = std::min(a.prerelease.size(), b.prerelease.size());
  for (std::size_t i = 0; i < common; ++i) {
    if (auto c = compare_identifier(a.prerelease[i], b.prerelease[i]); c != 0) return c;
  }
  // All shared identifiers are equal, so the longer list wins: "alpha" comes before "alpha.1".
  return a.prerelease.size() <=> b.prerelease.size();
}

bool is_newer_version(std::string_view offered, std::string_view running) {
  const auto a = parse_version(offered);
  const auto b = parse_version(running);
  // False if either text does not parse, and for equal versions.
  return a && b && compare_versions(*a, *b) > 0;
}

}  // namespace veldrane::update
