#pragma once
// The JSON payloads of the bridge's host events.

#include <cstdint>
#include <string>
#include <string_view>

namespace veldrane::rpc {

// {"data":"<line>"} for rpc:event and rpc:stderr. `line` must be valid UTF-8; it is
// escaped by hand because the relay builds one payload per line at full stream speed.
std::string line_payload(std::string_view line);

// {"code":<code>} for rpc:exit.
std::string exit_payload(std::int32_t code);

}  // namespace veldrane::rpc
