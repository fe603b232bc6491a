#pragma once
// The relay of one of the agent's output streams: every line becomes one host event.

#include "platform/file_descriptor.hpp"
#include "shell/host_api.hpp"

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace veldrane::rpc {

inline constexpr std::size_t kRelayReadSize = 8 * 1024;
// The longest line relayed; the protocol's lines are far shorter, and a longer one
// would cost the host and the page several times its size on its way.
inline constexpr std::size_t kLongestAgentLine = 16 * 1024 * 1024;

struct RelayedStream {
  std::string_view event;  // "rpc:event" or "rpc:stderr"
  std::string_view name;   // as the error lines call the stream
};

inline constexpr RelayedStream kAgentStdout{"rpc:event", "standard output"};
inline constexpr RelayedStream kAgentStderr{"rpc:stderr", "standard error"};

// The rpc:stderr line that stands for a line the relay could not pass on: it gives
// the line's length, never its bytes.
std::string dropped_line_notice(const RelayedStream& stream, std::size_t length, std::string_view why);

// Reads `stream` until it ends and broadcasts stream.event with {"data": line} for
// each line, in order; a last line without a line feed is broadcast at the end. A
// line that is not UTF-8, or longer than kLongestAgentLine, is replaced by an
// rpc:stderr notice, and the lines after it go on as usual. Reading pauses while
// the page has too many events waiting (so the agent's writes wait too), and ends
// once `source` is withdrawn. The stream is closed on return.
void relay_lines(platform::FileDescriptor stream, const RelayedStream& which, EventSink& events,
                 const std::shared_ptr<EventSource>& source, std::size_t longest_line = kLongestAgentLine);

}  // namespace veldrane::rpc
