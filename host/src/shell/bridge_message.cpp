/*
 * Refuses calls that are too large or too deeply nested, and picks the call id out of the raw text
 * so that the refusal can still be matched to its call. The id is read by a small prefix scan
 * because the JSON is not parsed at this point.
 */
#include "shell/bridge_message.hpp"

#include "platform/json_nesting.hpp"

#include <charconv>

namespace veldrane::shell {
namespace {

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

void skip_blanks(std::string_view text, std::size_t& at) {
  while (at < text.size() && is_blank(text[at])) ++at;
}

// On a mismatch the leading blanks stay skipped but the token is not consumed.
bool expect(std::string_view text, std::size_t& at, std::string_view token) {
  skip_blanks(text, at);
  if (text.substr(at, token.size()) != token) return false;
  at += token.size();
  return true;
}

}  // namespace

std::optional<long long> leading_call_id(std::string_view text) {
  std::size_t at = 0;
  if (!expect(text, at, "{") || !expect(text, at, "\"id\"") || !expect(text, at, ":")) return std::nullopt;
  skip_blanks(text, at);
  long long id = 0;
  const auto [end, ec] = std::from_chars(text.data() + at, text.data() + text.size(), id);
  // Reading stops at the first non-digit, so {"id": 7, ...} gives 7; a quoted id or one beyond
  // long long gives none.
  if (ec != std::errc() || end == text.data() + at) return std::nullopt;
  return id;
}

std::optional<BridgeMessageRefusal> check_bridge_message(std::string_view text, std::size_t longest,
                                                         std::size_t deepest) {
  // Exactly `longest` bytes still pass. Testing the size first spares oversized text the nesting
  // walk.
  if (text.size() > longest) {
    return BridgeMessageRefusal{"malformed call: larger than " + std::to_string(longest) + " bytes",
                                leading_call_id(text)};
  }
  if (platform::json_nests_deeper_than(text, deepest)) {
    return BridgeMessageRefusal{"malformed call: nested deeper than " + std::to_string(deepest) + " levels",
                                leading_call_id(text)};
  }
  return std::nullopt;
}

}  // namespace veldrane::shell
