#pragma once
// The relay of one of the agent's output streams: every line becomes one host event.

#include "platform/file_descriptor.hpp"
#include "shell/host_api.hpp"

#include <cstddef>
#include <string_view>

namespace veldrane::rpc {

inline constexpr std::size_t kRelayReadSize = 8 * 1024;

// Reads `stream` until it ends and broadcasts `event` with {"data": line} for each
// line, in order; a last line without a line feed is broadcast at the end. Invalid
// UTF-8 or a read error ends the relay silently. The stream is closed on return, so
// the agent's later writes to it fail instead of filling a pipe nobody reads.
void relay_lines(platform::FileDescriptor stream, std::string_view event, EventSink& events);

}  // namespace veldrane::rpc
