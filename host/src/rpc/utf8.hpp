#pragma once
// Strict UTF-8 validation (Unicode's well-formed byte sequences): no overlong forms,
// no surrogates, nothing above U+10FFFF, no truncated sequences.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace veldrane::rpc {

bool is_valid_utf8(std::string_view bytes);

// Decodes one code point at `pos` of valid UTF-8 and advances `pos` past it.
// Only for text that is_valid_utf8 accepted.
char32_t decode_utf8_at(std::string_view valid, std::size_t& pos);

}  // namespace veldrane::rpc
