/*
 * Builds the small JSON objects sent with host events by direct string assembly: line_payload
 * copies the line in whole runs between the bytes that need escaping, and append_escaped writes
 * the replacement for each of those.
 */
#include "rpc/event_payload.hpp"

namespace veldrane::rpc {
namespace {

// Takes an unsigned byte: as a negative char, the UTF-8 bytes from 0x80 up would count as control
// characters.
bool needs_escape(unsigned char c) { return c < 0x20 || c == '"' || c == '\\'; }

void append_escaped(std::string& out, unsigned char c) {
  static constexpr char kHex[] = "0123456789abcdef";
  switch (c) {
    case '"': out += "\\\""; return;
    case '\\': out += "\\\\"; return;
    case '\n': out += "\\n"; return;
    case '\r': out += "\\r"; return;
    case '\t': out += "\\t"; return;
    case '\b': out += "\\b"; return;
    case '\f': out += "\\f"; return;
    default:
      out += "\\u00";
      out += kHex[c >> 4];
      out += kHex[c & 0xF];
  }
}

}  // namespace

std::string line_payload(std::string_view line) {
  static constexpr std::string_view kHead = "{\"data\":\"";
  static constexpr std::string_view kTail = "\"}";
  std::string out;
  out.reserve(kHead.size() + line.size() + line.size() / 16 + kTail.size());
  out += kHead;
  std::size_t run_start = 0;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const auto c = static_cast<unsigned char>(line[i]);
    if (!needs_escape(c)) continue;
    out.append(line, run_start, i - run_start);
    append_escaped(out, c);
    run_start = i + 1;
  }
  out.append(line, run_start, line.size() - run_start);
  out += kTail;
  return out;
}

std::string exit_payload(std::int32_t code) { return "{\"code\":" + std::to_string(code) + "}"; }

}  // namespace veldrane::rpc
