#pragma once
// ASCII-only text helpers for protocol texts (URI schemes, HTTP header names),
// where case folding must not depend on the locale.

#include <string_view>

namespace veldrane::platform {

// Whether `text` starts with `lower_prefix` (given in lower case), ASCII
// letters compared without regard to case.
inline bool starts_with_ignoring_case(std::string_view text, std::string_view lower_prefix) {
  if (text.size() < lower_prefix.size()) return false;
  for (std::size_t i = 0; i < lower_prefix.size(); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != lower_prefix[i]) return false;
  }
  return true;
}

}  // namespace veldrane::platform
