/*
 * Cuts text in one pass over its code points; piece_start holds where the open piece begins, or
 * npos while none is open.
 */
#include "rpc/white_space_split.hpp"

#include "platform/utf8.hpp"

namespace veldrane::rpc {

std::optional<std::vector<std::string>> split_at_white_space(std::string_view text) {
  if (!platform::is_valid_utf8(text)) return std::nullopt;
  std::vector<std::string> pieces;
  std::size_t piece_start = std::string_view::npos;
  std::size_t pos = 0;
  while (pos < text.size()) {
    // Decoding moves pos past the character, so its start is kept: in "a b" the blank at 1 ends
    // the piece "a".
    const std::size_t at = pos;
    const bool blank = platform::is_unicode_white_space(platform::decode_utf8_at(text, pos));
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
