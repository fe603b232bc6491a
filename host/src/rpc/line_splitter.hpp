#pragma once
// Cuts a byte stream into lines at each line feed. A line may be of any length: its
// pieces are kept until the line feed arrives, and a line that lies whole inside one
// read is handed out without being copied.

#include <cstddef>
#include <string>
#include <string_view>

namespace veldrane::rpc {

// Drops the line feed's companion: one carriage return before it (CRLF endings).
inline std::string_view without_carriage_return(std::string_view line) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line;
}

class LineSplitter {
 public:
  // Calls on_line(std::string_view) -> bool for every complete line in `chunk`, in
  // order, without its line feed and one carriage return before it. Stops and
  // returns false as soon as on_line returns false.
  template <class OnLine>
  bool feed(std::string_view chunk, OnLine&& on_line) {
    while (!chunk.empty()) {
      const std::size_t end = chunk.find('\n');
      if (end == std::string_view::npos) {
        pending_.append(chunk);
        return true;
      }
      std::string_view line = chunk.substr(0, end);
      if (!pending_.empty()) {
        pending_.append(line);
        line = pending_;
      }
      const bool go_on = on_line(without_carriage_return(line));
      drop_pending();
      chunk.remove_prefix(end + 1);
      if (!go_on) return false;
    }
    return true;
  }

  // End of stream: the last line had no line feed. It is handed out as it is (with
  // no line feed there is no line end to drop). Returns on_line's answer, or true
  // when there was nothing left.
  template <class OnLine>
  bool finish(OnLine&& on_line) {
    if (pending_.empty()) return true;
    const bool go_on = on_line(std::string_view(pending_));
    drop_pending();
    return go_on;
  }

 private:
  // One huge line must not pin its buffer for the rest of the stream.
  void drop_pending() {
    if (pending_.capacity() > kKeptCapacity) {
      std::string().swap(pending_);
    } else {
      pending_.clear();
    }
  }

  static constexpr std::size_t kKeptCapacity = 1 << 20;
  std::string pending_;
};

}  // namespace veldrane::rpc
