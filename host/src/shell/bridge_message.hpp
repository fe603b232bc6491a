#pragma once
// The limits a bridge call from the page must keep before it is parsed: its size
// and how deeply its JSON nests. The JSON parser recurses once per level, so a
// message of a few hundred kilobytes nested 100,000 deep would overflow the host's
// stack; the check itself walks the text once, without recursion.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace veldrane::shell {

// Larger than any call the page makes (an exported conversation, a pasted image).
inline constexpr std::size_t kLongestBridgeMessage = 64u << 20;
// The page's calls nest a handful of levels; event payloads a few more.
inline constexpr std::size_t kDeepestBridgeNesting = 64;

struct BridgeMessageRefusal {
  std::string error;
  // The call's id when the text starts with it, as the page's bridge writes it, so
  // the refusal reaches the waiting call; none otherwise.
  std::optional<long long> id;
};

// None when `text` keeps the limits; else why not. Strings (and the brackets inside
// them) are skipped by JSON's rules; anything else malformed is left to the parser.
std::optional<BridgeMessageRefusal> check_bridge_message(std::string_view text,
                                                         std::size_t longest = kLongestBridgeMessage,
                                                         std::size_t deepest = kDeepestBridgeNesting);

// The number after a leading {"id": (blanks allowed), or none.
std::optional<long long> leading_call_id(std::string_view text);

}  // namespace veldrane::shell
