#pragma once
// Cuts a byte stream into lines at each line feed. A line is kept in pieces until
// its line feed arrives, up to a longest line: the bytes of a longer one are not
// kept at all, only counted, so one endless line cannot take the host's memory.
// A line that lies whole inside one read is handed out without being copied.

#include <cstddef>
#include <limits>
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
  explicit LineSplitter(std::size_t longest_line = std::numeric_limits<std::size_t>::max() - 1)
      : longest_(longest_line) {}

  // Calls on_line(std::string_view) for every complete line in `chunk`, in order,
  // without its line feed and one carriage return before it; for a line longer than
  // the longest line, on_too_long(std::size_t length) instead, with the length it
  // would have had.
  template <class OnLine, class OnTooLong>
  void feed(std::string_view chunk, OnLine&& on_line, OnTooLong&& on_too_long) {
    while (!chunk.empty()) {
      const std::size_t end = chunk.find('\n');
      if (end == std::string_view::npos) {
        keep(chunk);
        return;
      }
      const std::string_view piece = chunk.substr(0, end);
      if (dropping_) {
        keep(piece);
        on_too_long(dropped_ - (last_byte_ == '\r' ? 1 : 0));
      } else {
        std::string_view line = piece;
        if (!pending_.empty()) {
          pending_.append(piece);
          line = pending_;
        }
        line = without_carriage_return(line);
        if (line.size() > longest_) {
          on_too_long(line.size());
        } else {
          on_line(line);
        }
      }
      reset();
      chunk.remove_prefix(end + 1);
    }
  }

  // End of stream: the last line had no line feed. It is handed out as it is (with
  // no line feed there is no line end to drop), or reported when too long.
  template <class OnLine, class OnTooLong>
  void finish(OnLine&& on_line, OnTooLong&& on_too_long) {
    if (dropping_) {
      on_too_long(dropped_);
    } else if (pending_.size() > longest_) {
      on_too_long(pending_.size());
    } else if (!pending_.empty()) {
      on_line(std::string_view(pending_));
    }
    reset();
  }

 private:
  // Part of a line whose line feed has not come yet.
  void keep(std::string_view piece) {
    if (piece.empty()) return;
    if (!dropping_ && pending_.size() + piece.size() > longest_ + 1) {
      // One byte of slack: the line's last byte may still turn out to be its carriage return.
      dropping_ = true;
      dropped_ = pending_.size();
      release_pending();
    }
    if (dropping_) {
      dropped_ += piece.size();
      last_byte_ = piece.back();
    } else {
      pending_.append(piece);
    }
  }

  void reset() {
    dropping_ = false;
    dropped_ = 0;
    last_byte_ = 0;
    release_pending();
  }

  // One huge line must not pin its buffer for the rest of the stream.
  void release_pending() {
    if (pending_.capacity() > kKeptCapacity) {
      std::string().swap(pending_);
    } else {
      pending_.clear();
    }
  }

  static constexpr std::size_t kKeptCapacity = 1 << 20;
  const std::size_t longest_;
  std::string pending_;
  bool dropping_ = false;
  std::size_t dropped_ = 0;  // bytes of the line being dropped, so far
  char last_byte_ = 0;       // of the line being dropped
};

}  // namespace veldrane::rpc
