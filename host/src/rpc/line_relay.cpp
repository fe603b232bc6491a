/*
 * Carries one agent stream from its pipe to the page: each read goes through a LineSplitter, which
 * hands every finished line to deliver and every oversized one to too_long. Both report a line
 * they cannot pass on through notice.
 */
#include "rpc/line_relay.hpp"

#include "platform/pipe_io.hpp"
#include "platform/utf8.hpp"
#include "rpc/broadcast.hpp"
#include "rpc/event_payload.hpp"
#include "rpc/line_splitter.hpp"

#include <array>

namespace veldrane::rpc {

std::string dropped_line_notice(const RelayedStream& stream, std::size_t length, std::string_view why) {
  return "[veldrane] dropped a line of " + std::to_string(length) + " bytes from the agent's " +
         std::string(stream.name) + ": " + std::string(why);
}

void relay_lines(platform::FileDescriptor stream, const RelayedStream& which, EventSink& events,
                 const std::shared_ptr<EventSource>& source, std::size_t longest_line) {
  // Notices go out as stderr events even for standard output, so rpc:event carries only the
  // agent's own lines.
  auto notice = [&](std::size_t length, std::string_view why) {
    broadcast(events, source, kAgentStderr.event, line_payload(dropped_line_notice(which, length, why)));
  };
  auto deliver = [&](std::string_view line) {
    // Checked on the whole line, since a read may end in the middle of a character.
    if (!platform::is_valid_utf8(line)) return notice(line.size(), "not valid UTF-8");
    broadcast(events, source, which.event, line_payload(line));
  };
  auto too_long = [&](std::size_t length) {
    notice(length, "longer than " + std::to_string(longest_line) + " bytes");
  };

  LineSplitter splitter(longest_line);
  std::array<char, kRelayReadSize> buffer;
  for (;;) {
    // Withdrawn: a newer agent runs, and nothing of this one may reach the page.
    if (!events.wait_for_room(*source)) return;
    const long n = platform::read_some(stream.get(), buffer);
    if (n < 0) return;
    if (n == 0) {
      splitter.finish(deliver, too_long);
      return;
    }
    // Lines may point into buffer, which the next read overwrites; deliver copies them into the
    // payload first.
    splitter.feed(std::string_view(buffer.data(), static_cast<std::size_t>(n)), deliver, too_long);
  }
}

}  // namespace veldrane::rpc
