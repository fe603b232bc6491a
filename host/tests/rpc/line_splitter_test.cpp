#include "rpc/line_splitter.hpp"

#include "test_names.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace veldrane::rpc {
namespace {

struct SplitCase {
  const char* name;
  std::string stream;
  std::vector<std::string> lines;
  friend void PrintTo(const SplitCase& c, std::ostream* os) { *os << c.name; }
};

std::vector<std::string> split_in_chunks(const std::string& stream, std::size_t chunk) {
  std::vector<std::string> lines;
  LineSplitter splitter;
  auto collect = [&](std::string_view line) {
    lines.emplace_back(line);
    return true;
  };
  for (std::size_t at = 0; at < stream.size(); at += chunk) {
    splitter.feed(std::string_view(stream).substr(at, chunk), collect);
  }
  splitter.finish(collect);
  return lines;
}

class LineSplitting : public ::testing::TestWithParam<SplitCase> {};

TEST_P(LineSplitting, SameLinesWhereverTheReadsEnd) {
  const auto& c = GetParam();
  for (std::size_t chunk = 1; chunk <= c.stream.size() + 1; ++chunk) {
    EXPECT_EQ(split_in_chunks(c.stream, chunk), c.lines) << c.name << ", reads of " << chunk;
  }
}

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

TEST(LineSplitter, StopsAtTheLineTheConsumerRefuses) {
  LineSplitter splitter;
  std::vector<std::string> seen;
  auto until_bad = [&](std::string_view line) {
    if (line == "bad") return false;
    seen.emplace_back(line);
    return true;
  };
  EXPECT_FALSE(splitter.feed("one\nbad\nthree\n", until_bad));
  EXPECT_EQ(seen, (std::vector<std::string>{"one"}));
}

TEST(LineSplitter, LongLineAssembledFromManyReads) {
  const std::string big(3 * 1024 * 1024 + 17, 'q');
  LineSplitter splitter;
  std::vector<std::size_t> sizes;
  auto collect = [&](std::string_view line) {
    sizes.push_back(line.size());
    EXPECT_EQ(line, big);
    return true;
  };
  for (std::size_t at = 0; at < big.size(); at += 8192) splitter.feed(std::string_view(big).substr(at, 8192), collect);
  splitter.feed("\r\nnext", collect);
  EXPECT_EQ(sizes, (std::vector<std::size_t>{big.size()}));
  sizes.clear();
  splitter.finish([&](std::string_view line) {
    EXPECT_EQ(line, "next");
    return true;
  });
}

}  // namespace
}  // namespace veldrane::rpc
