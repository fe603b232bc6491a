#pragma once
// Text as the page needs it: file names and git output are bytes, JSON wants
// valid UTF-8; and the page's inputs are trimmed of Unicode white space.

#include <string>
#include <string_view>

namespace veldrane::workspace {

// The bytes as UTF-8, each maximal invalid sequence replaced by U+FFFD.
std::string utf8_lossy(std::string_view bytes);

// The text without Unicode white space (White_Space property) at either end.
std::string_view trim_unicode_space(std::string_view text);

}  // namespace veldrane::workspace
