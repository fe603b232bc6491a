/*
 * Walks byte strings one UTF-8 sequence at a time through a shared strict decoder. Both public
 * functions step by the decoded length, or by the consumed count where the bytes are invalid, so
 * each turn moves on by at least one byte. One builds a new string with replacements; the other
 * only narrows a view, so its result is valid no longer than the caller's text.
 */
#include "workspace/utf8_text.hpp"

#include <cstdint>

namespace veldrane::workspace {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// Length of the valid UTF-8 sequence at the start of `s` (decoded into `cp`), or
// 0 when it is invalid; `consumed` then holds the bytes of its longest valid prefix.
std::size_t decode(std::string_view s, char32_t& cp, std::size_t& consumed) {
  auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(s[i]); };
  // Read without a size check, so `s` must not be empty; both callers loop only while bytes
  // remain.
  std::uint8_t lead = byte(0);
  consumed = 1;
  if (lead < 0x80) {
    cp = lead;
    return 1;
  }
  std::size_t length;
  std::uint8_t low = 0x80, high = 0xBF;  // allowed range of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    cp = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    cp = lead & 0x0F;
    if (lead == 0xE0) low = 0xA0;   // overlong
    if (lead == 0xED) high = 0x9F;  // surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    cp = lead & 0x07;
    if (lead == 0xF0) low = 0x90;   // overlong
    if (lead == 0xF4) high = 0x8F;  // beyond U+10FFFF
  } else {
    return 0;
  }
  for (std::size_t i = 1; i < length; ++i) {
    if (i >= s.size()) return 0;
    std::uint8_t b = byte(i);
    // For E2 82 7A, 82 passes and raises `consumed` to 2, then 7A fails: the caller skips two
    // bytes and reads 7A afresh. ED A0 80 fails at A0, so only ED is skipped.
    if (i == 1 ? (b < low || b > high) : (b < 0x80 || b > 0xBF)) return 0;
    cp = (cp << 6) | (b & 0x3F);
    consumed = i + 1;
  }
  return length;
}

bool is_unicode_space(char32_t cp) {
  return (cp >= 0x09 && cp <= 0x0D) || cp == 0x20 || cp == 0x85 || cp == 0xA0 || cp == 0x1680 ||
         (cp >= 0x2000 && cp <= 0x200A) || cp == 0x2028 || cp == 0x2029 || cp == 0x202F ||
         cp == 0x205F || cp == 0x3000;
}

}  // namespace

std::string utf8_lossy(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  std::size_t i = 0;
  while (i < bytes.size()) {
    char32_t cp;
    std::size_t consumed;
    std::size_t length = decode(bytes.substr(i), cp, consumed);
    if (length > 0) {
      out.append(bytes.substr(i, length));
      i += length;
    } else {
      out.append(kReplacement);
      i += consumed;
    }
  }
  return out;
}

std::string_view trim_unicode_space(std::string_view text) {
  std::size_t begin = std::string_view::npos, end = 0, i = 0;
  while (i < text.size()) {
    char32_t cp;
    std::size_t consumed;
    std::size_t length = decode(text.substr(i), cp, consumed);
    // The length is tested first because `cp` may be unset or half built after an invalid
    // sequence.
    bool space = length > 0 && is_unicode_space(cp);
    if (length == 0) length = consumed;
    if (!space) {
      if (begin == std::string_view::npos) begin = i;
      // Moves past each non-space, so inner spaces stay: "a b " ends at 1, then at 3.
      end = i + length;
    }
    i += length;
  }
  if (begin == std::string_view::npos) return text.substr(0, 0);
  return text.substr(begin, end - begin);
}

}  // namespace veldrane::workspace
