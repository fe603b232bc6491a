#include "rpc/line_relay.hpp"

#include "platform/pipe_io.hpp"
#include "rpc/broadcast.hpp"
#include "rpc/event_payload.hpp"
#include "rpc/line_splitter.hpp"
#include "platform/utf8.hpp"

#include <array>

namespace veldrane::rpc {

void relay_lines(platform::FileDescriptor stream, std::string_view event, EventSink& events) {
  auto deliver = [&](std::string_view line) {
    if (!platform::is_valid_utf8(line)) return false;
    broadcast(events, event, line_payload(line));
    return true;
  };

  LineSplitter splitter;
  std::array<char, kRelayReadSize> buffer;
  for (;;) {
    const long n = platform::read_some(stream.get(), buffer);
    if (n < 0) return;
    if (n == 0) {
      splitter.finish(deliver);
      return;
    }
    if (!splitter.feed(std::string_view(buffer.data(), static_cast<std::size_t>(n)), deliver)) return;
  }
}

}  // namespace veldrane::rpc
