#include "workspace/utf8_text.hpp"

#include <gtest/gtest.h>

namespace veldrane::workspace {
namespace {

using namespace std::string_literals;

TEST(Utf8Lossy, ReplacesEachInvalidSequenceOnce) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"plain ascii", "plain ascii"},
      {"naïve 世界 🎉", "naïve 世界 🎉"},
      {"nul\0inside"s, "nul\0inside"s},
      {"a\x80z", "a\uFFFDz"},            // lone continuation byte
      {"a\xE2\x82z", "a\uFFFDz"},        // truncated three-byte sequence: one replacement
      {"end\xF0\x9F\x8E", "end\uFFFD"},  // truncated at the end
      {"\xC0\xAF", "\uFFFD\uFFFD"},      // overlong encodings are invalid from the lead byte
      {"\xED\xA0\x80", "\uFFFD\uFFFD\uFFFD"},  // surrogate
      {"\xF4\x90\x80\x80", "\uFFFD\uFFFD\uFFFD\uFFFD"},  // above U+10FFFF
      {"\xFF\xFE", "\uFFFD\uFFFD"},
  };
  for (const auto& [bytes, expected] : cases) EXPECT_EQ(utf8_lossy(bytes), expected) << bytes;
}

TEST(TrimUnicodeSpace, TrimsUnicodeWhiteSpaceAtBothEndsOnly) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"  code --wait\t\n", "code --wait"},
      {"\u00a0\u3000code\u2003", "code"},
      {"a \u3000 b", "a \u3000 b"},
      {" \t\r\n\u0085\u2028 ", ""},
      {"", ""},
      {" \xFF ", "\xFF"},  // invalid bytes are content, not space
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(trim_unicode_space(text), expected) << text;
}

}  // namespace
}  // namespace veldrane::workspace
