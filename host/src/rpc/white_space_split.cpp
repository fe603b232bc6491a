#include "rpc/white_space_split.hpp"

#include "rpc/utf8.hpp"

namespace veldrane::rpc {

bool is_unicode_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

std::optional<std::vector<std::string>> split_at_white_space(std::string_view text) {
  if (!is_valid_utf8(text)) return std::nullopt;
  std::vector<std::string> pieces;
  std::size_t piece_start = std::string_view::npos;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t at = pos;
    const bool blank = is_unicode_white_space(decode_utf8_at(text, pos));
    if (blank && piece_start != std::string_view::npos) {
      pieces.emplace_back(text.substr(piece_start, at - piece_start));
      piece_start = std::string_view::npos;
    } else if (!blank && piece_start == std::string_view::npos) {
      piece_start = at;
    }
  }
  if (piece_start != std::string_view::npos) pieces.emplace_back(text.substr(piece_start));
  return pieces;
}

}  // namespace veldrane::rpc
