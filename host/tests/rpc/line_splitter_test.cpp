/*
 * Feeds byte streams to LineSplitter in reads of many sizes and checks that the lines do not
 * depend on where a read ends. split_in_chunks puts finished lines and reports of overlong ones
 * into one list, so their order is checked too. One table covers line endings, the other a limit
 * of four bytes, and the last tests use lines of several megabytes. After the last feed a call to
 * finish gives out a tail that has no line feed.
 */
#include "rpc/line_splitter.hpp"

#include "test_names.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace veldrane::rpc {
namespace {

struct SplitCase {
  const char* name;
  std::string stream;
  std::vector<std::string> lines;
  // GoogleTest finds this by argument-dependent lookup and prints the case's name instead of its
  // raw bytes.
  friend void PrintTo(const SplitCase& c, std::ostream* os) { *os << c.name; }
};

// Lines as they come out; a line too long shows as "<too long: N>".
std::vector<std::string> split_in_chunks(const std::string& stream, std::size_t chunk,
                                         std::size_t longest = std::numeric_limits<std::size_t>::max() - 1) {
  std::vector<std::string> lines;
  LineSplitter splitter(longest);
  auto collect = [&](std::string_view line) { lines.emplace_back(line); };
  auto too_long = [&](std::size_t length) { lines.push_back("<too long: " + std::to_string(length) + ">"); };
  // The last piece is cut short by substr: ten bytes in reads of four arrive as 4, 4 and 2. An
  // empty stream is never fed, only finished.
  for (std::size_t at = 0; at < stream.size(); at += chunk) {
    splitter.feed(std::string_view(stream).substr(at, chunk), collect, too_long);
  }
  splitter.finish(collect, too_long);
  return lines;
}

class LineSplitting : public ::testing::TestWithParam<SplitCase> {};

TEST_P(LineSplitting, SameLinesWhereverTheReadsEnd) {
  const auto& c = GetParam();
  // Reads of one byte separate each carriage return from its line feed and cut every multibyte
  // character; the largest size delivers the stream in one read.
  for (std::size_t chunk = 1; chunk <= c.stream.size() + 1; ++chunk) {
    EXPECT_EQ(split_in_chunks(c.stream, chunk), c.lines) << c.name << ", reads of " << chunk;
  }
}

// One carriage return directly before a line feed belongs to the line end, and others are data. A
// line feed at the very end of the stream does not open another, empty line.
INSTANTIATE_TEST_SUITE_P(
    Table, LineSplitting,
    ::testing::Values(
        SplitCase{"crlf, lone lf, tail", "abc\r\n\ntail", {"abc", "", "tail"}},
        SplitCase{"double cr keeps one", "x\r\r\ny\n", {"x\r", "y"}},
        SplitCase{"cr inside a line stays", "a\rb\n", {"a\rb"}},
        SplitCase{"tail keeps its cr (no line feed to drop)", "a\ntail\r", {"a", "tail\r"}},
        SplitCase{"empty lines", "\n\n\r\n", {"", "", ""}},
        SplitCase{"nothing", "", {}},
        SplitCase{"no line feed at all", "only", {"only"}},
        SplitCase{"multibyte split anywhere", "h\xC3\xA9llo\n\xF0\x9F\x98\x80\n", {"h\xC3\xA9llo", "\xF0\x9F\x98\x80"}}),
    testing::NameOfCase());

// Lines longer than the longest are counted, not kept: their length is reported and
// the lines after them come out as usual, wherever the reads end.
struct LongestCase {
  const char* name;
  std::string stream;
  std::vector<std::string> lines;
  friend void PrintTo(const LongestCase& c, std::ostream* os) { *os << c.name; }
};

class LongestLine : public ::testing::TestWithParam<LongestCase> {};

TEST_P(LongestLine, ReportedByLengthAndTheStreamGoesOn) {
  const auto& c = GetParam();
  for (std::size_t chunk = 1; chunk <= c.stream.size() + 1; ++chunk) {
    EXPECT_EQ(split_in_chunks(c.stream, chunk, /*longest=*/4), c.lines) << c.name << ", reads of " << chunk;
  }
}

// With a limit of 4, "abcd" and a carriage return is one byte over until the next byte decides. A
// line feed makes the line fit; the end of the stream makes it too long, with length 5.
INSTANTIATE_TEST_SUITE_P(
    Table, LongestLine,
    ::testing::Values(
        LongestCase{"exactly the longest", "abcd\nx\n", {"abcd", "x"}},
        LongestCase{"one more", "abcde\nx\n", {"<too long: 5>", "x"}},
        LongestCase{"its carriage return does not count", "abcd\r\nx\n", {"abcd", "x"}},
        LongestCase{"a long one with crlf", "abcdefgh\r\n\n", {"<too long: 8>", ""}},
        LongestCase{"two long ones in a row", "123456\n7890123\nok\n", {"<too long: 6>", "<too long: 7>", "ok"}},
        LongestCase{"a long tail", "ok\nabcdefg", {"ok", "<too long: 7>"}},
        LongestCase{"a tail keeps its cr, so it counts", "abcd\r", {"<too long: 5>"}}),
    testing::NameOfCase());

// A line of 64 MiB against the relay's 16 MiB limit: the splitter never holds much
// more than the limit, whatever the line's length.
TEST(LineSplitter, DropsAnEndlessLineWithoutKeepingIt) {
  constexpr std::size_t kLongest = 16 << 20;
  const std::string block(8192, 'q');
  LineSplitter splitter(kLongest);
  std::vector<std::size_t> too_long;
  std::vector<std::string> lines;
  auto collect = [&](std::string_view line) { lines.emplace_back(line); };
  auto report = [&](std::size_t length) { too_long.push_back(length); };
  // 64 MiB in blocks of 8192 bytes makes 8192 feeds without a line feed, so the length has to be
  // counted across all of them.
  for (std::size_t fed = 0; fed < (64u << 20); fed += block.size()) splitter.feed(block, collect, report);
  // The line feed ends the dropped line, which is reported once with its full length, and the
  // splitter then has to keep lines again.
  splitter.feed("\nafter\n", collect, report);
  EXPECT_EQ(too_long, (std::vector<std::size_t>{64u << 20}));
  EXPECT_EQ(lines, (std::vector<std::string>{"after"}));
}

TEST(LineSplitter, LongLineAssembledFromManyReads) {
  // The extra 17 bytes make the length no multiple of 8192, so the last of the 385 reads is a
  // short one.
  const std::string big(3 * 1024 * 1024 + 17, 'q');
  LineSplitter splitter;
  std::vector<std::size_t> sizes;
  auto collect = [&](std::string_view line) {
    sizes.push_back(line.size());
    EXPECT_EQ(line, big);
  };
  auto never = [](std::size_t length) { ADD_FAILURE() << "too long: " << length; };
  for (std::size_t at = 0; at < big.size(); at += 8192) {
    splitter.feed(std::string_view(big).substr(at, 8192), collect, never);
  }
  // The line end comes in a read of its own, so its carriage return must be dropped from a line
  // whose bytes all came earlier. "next" has no line feed and waits for finish.
  splitter.feed("\r\nnext", collect, never);
  EXPECT_EQ(sizes, (std::vector<std::size_t>{big.size()}));
  sizes.clear();
  splitter.finish([&](std::string_view line) { EXPECT_EQ(line, "next"); }, never);
}

}  // namespace
}  // namespace veldrane::rpc
