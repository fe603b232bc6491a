/*
 * Checks, decodes, repairs and trims UTF-8 held in string views. The validating paths share one
 * strict decoder, which reports either a sequence's length or how many bytes to skip; checking
 * stops at the first bad sequence, while repair and trimming step over it and go on. The unchecked
 * decoder skips those tests and relies on its text having been validated first.
 */
#include "platform/utf8.hpp"

#include <cstdint>
#include <cstring>

namespace veldrane::platform {
namespace {

constexpr std::uint64_t kHighBits = 0x8080808080808080ULL;
constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// Length of the well-formed sequence at the start of `s` (decoded into `cp`),
// or 0 when it is ill-formed; `consumed` then holds the bytes of its longest
// well-formed prefix, the maximal part that one U+FFFD replaces.
std::size_t decode(std::string_view s, char32_t& cp, std::size_t& consumed) {
  auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(s[i]); };
  const std::uint8_t lead = byte(0);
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
    const std::uint8_t b = byte(i);
    // Just the second byte has a narrowed range: E0 80 fails because 80 is below A0, and
    // `consumed` stays 1, so the 80 is then judged on its own.
    if (i == 1 ? (b < low || b > high) : (b < 0x80 || b > 0xBF)) return 0;
    cp = (cp << 6) | (b & 0x3F);
    consumed = i + 1;
  }
  return length;
}

}  // namespace

bool is_valid_utf8(std::string_view bytes) {
  const auto* s = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t n = bytes.size();
  std::size_t i = 0;
  while (i < n) {
    // Agent output is mostly ASCII JSON: skip it eight bytes at a time.
    while (i + 8 <= n) {
      std::uint64_t word;
      std::memcpy(&word, s + i, 8);
      // A set top bit marks a non-ASCII byte somewhere in the word; `i` stays at the word's start
      // and the code below steps up to that byte.
      if (word & kHighBits) break;
      i += 8;
    }
    if (i >= n) break;
    if (s[i] < 0x80) {
      ++i;
      continue;
    }
    char32_t cp;
    std::size_t consumed;
    const std::size_t length = decode(bytes.substr(i), cp, consumed);
    if (length == 0) return false;
    i += length;
  }
  return true;
}

char32_t decode_utf8_at(std::string_view valid, std::size_t& pos) {
  const auto c = static_cast<unsigned char>(valid[pos]);
  const int extra = c < 0x80 ? 0 : c < 0xE0 ? 1 : c < 0xF0 ? 2 : 3;
  // The shift leaves the lead byte's payload bits: for E2 82 AC, `extra` is 2, the mask 0x0F gives
  // 2, and the loop makes 0x82, then 0x20AC.
  char32_t cp = extra == 0 ? c : c & (0x3F >> extra);
  for (int k = 1; k <= extra; ++k) cp = (cp << 6) | (static_cast<unsigned char>(valid[pos + k]) & 0x3F);
  pos += 1 + extra;
  return cp;
}

std::string utf8_lossy(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  std::size_t i = 0;
  while (i < bytes.size()) {
    char32_t cp;
    std::size_t consumed;
    const std::size_t length = decode(bytes.substr(i), cp, consumed);
    if (length > 0) {
      out.append(bytes.substr(i, length));
      i += length;
    } else {
      out.append(kReplacement);
      // E2 82 41 consumes 2 bytes, giving one U+FFFD, and the 41 survives as "A".
      i += consumed;
    }
  }
  return out;
}

bool is_unicode_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

std::string_view trim_unicode_space(std::string_view text) {
  std::size_t begin = std::string_view::npos, end = 0, i = 0;
  while (i < text.size()) {
    char32_t cp;
    std::size_t consumed;
    std::size_t length = decode(text.substr(i), cp, consumed);
    const bool space = length > 0 && is_unicode_white_space(cp);
    // At least 1, so bad bytes cannot stall the loop.
    if (length == 0) length = consumed;
    if (!space) {
      if (begin == std::string_view::npos) begin = i;
      // Moves on with each non-space, so inner spaces stay: " a b " ends with begin 1 and end 4,
      // giving "a b".
      end = i + length;
    }
    i += length;
  }
  if (begin == std::string_view::npos) return text.substr(0, 0);
  return text.substr(begin, end - begin);
}

}  // namespace veldrane::platform
