#pragma once
// UTF-8 as Unicode defines it (Table 3-7: no overlong forms, no surrogates,
// nothing above U+10FFFF), for the agent's lines, file names, git output and
// the page's inputs; and the White_Space property for trimming and splitting.

#include <cstddef>
#include <string>
#include <string_view>

namespace veldrane::platform {

bool is_valid_utf8(std::string_view bytes);

// Decodes one code point at `pos` of valid UTF-8 and advances `pos` past it.
// Only for text that is_valid_utf8 accepted.
char32_t decode_utf8_at(std::string_view valid, std::size_t& pos);

// The bytes as UTF-8, each maximal invalid sequence replaced by U+FFFD.
std::string utf8_lossy(std::string_view bytes);

// Unicode's White_Space property.
bool is_unicode_white_space(char32_t c);

// The text without white space at either end; invalid bytes count as content.
std::string_view trim_unicode_space(std::string_view text);

}  // namespace veldrane::platform
