#pragma once
// Base64 (RFC 4648, standard alphabet), as the page sends binary data over the
// bridge: a third more bytes than the data, instead of a JSON number per byte.

#include <optional>
#include <string>
#include <string_view>

namespace veldrane::platform {

// The decoded bytes; none for anything but base64 with its "=" padding or without
// it (no white space, no other alphabet, no bits left over).
std::optional<std::string> decode_base64(std::string_view text);

}  // namespace veldrane::platform
