// The agent's output as the relay sees it: bytes cut into reads of any size,
// split into lines, each checked as UTF-8 and wrapped as {"data": line}. The
// splitter must give the same lines however the reads fall, the same as a plain
// reference split, and every payload must read back as its line.

#include "fuzz_check.hpp"
#include "platform/utf8.hpp"
#include "rpc/event_payload.hpp"
#include "rpc/line_splitter.hpp"

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

using namespace veldrane;

namespace {

struct Piece {
  bool too_long;
  std::string line;    // when not too long
  std::size_t length;  // when too long
  bool operator==(const Piece&) const = default;
};

std::vector<Piece> split_in_reads(std::string_view stream, std::size_t longest, std::size_t read_size) {
  std::vector<Piece> out;
  rpc::LineSplitter splitter(longest);
  auto on_line = [&](std::string_view line) { out.push_back({false, std::string(line), 0}); };
  auto on_too_long = [&](std::size_t length) { out.push_back({true, {}, length}); };
  for (std::size_t at = 0; at < stream.size(); at += read_size) {
    splitter.feed(stream.substr(at, read_size), on_line, on_too_long);
  }
  splitter.finish(on_line, on_too_long);
  return out;
}

// Every line ended by a line feed loses it and one carriage return before it; a
// last line without one is kept as it is.
std::vector<Piece> reference_split(std::string_view stream, std::size_t longest) {
  std::vector<Piece> out;
  auto add = [&](std::string_view line) {
    if (line.size() > longest) {
      out.push_back({true, {}, line.size()});
    } else {
      out.push_back({false, std::string(line), 0});
    }
  };
  while (!stream.empty()) {
    const auto end = stream.find('\n');
    if (end == std::string_view::npos) {
      add(stream);
      break;
    }
    add(rpc::without_carriage_return(stream.substr(0, end)));
    stream.remove_prefix(end + 1);
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const fuzz::CpuWatch watch;
  if (size < 2) return 0;
  // The first two bytes pick the longest line (small, so long lines are common)
  // and the read size; the rest is the stream.
  const std::size_t longest = data[0] == 0xFF ? std::numeric_limits<std::size_t>::max() - 1 : data[0];
  const std::size_t read_size = 1 + data[1] % 64;
  const std::string_view stream = fuzz::as_text(data + 2, size - 2);

  const auto whole = split_in_reads(stream, longest, stream.size() + 1);
  FUZZ_CHECK(whole == reference_split(stream, longest));
  FUZZ_CHECK(split_in_reads(stream, longest, read_size) == whole);

  for (const Piece& piece : whole) {
    if (piece.too_long) continue;
    const bool valid = platform::is_valid_utf8(piece.line);
    FUZZ_CHECK(valid == fuzz::reference_utf8(piece.line));
    if (!valid) continue;  // the relay sends a notice instead
    const auto payload = nlohmann::json::parse(rpc::line_payload(piece.line), nullptr, false);
    FUZZ_CHECK(payload.is_object() && payload.size() == 1 && payload["data"] == piece.line);
  }
  return 0;
}
