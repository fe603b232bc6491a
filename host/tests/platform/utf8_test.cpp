/*
 * Checks the platform's UTF-8 functions against literal byte strings: validation, decoding one
 * code point at a time, lossy conversion and trimming. The validation table runs as one
 * parameterized test per row, while the lossy and trimming tests loop over pairs of input and
 * expected output. Surrogates and values above U+10FFFF appear in both the validation and the
 * lossy table, so a change to what counts as valid has to hold in both.
 */
#include "platform/utf8.hpp"

#include "../rpc/test_names.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace veldrane::platform {
namespace {

struct Utf8Case {
  const char* name;
  // A std::string and not a C string, so the "NUL" row can hold a single zero byte.
  std::string bytes;
  bool valid;
  // GoogleTest finds this by argument-dependent lookup and prints the name in place of the bytes.
  friend void PrintTo(const Utf8Case& c, std::ostream* os) { *os << c.name; }
};

class Utf8Validation : public ::testing::TestWithParam<Utf8Case> {};

TEST_P(Utf8Validation, AcceptsExactlyWellFormedSequences) {
  const auto& c = GetParam();
  EXPECT_EQ(is_valid_utf8(c.bytes), c.valid) << c.name;
  // The ASCII fast path reads eight bytes at a time: the verdict must not depend on
  // where in a word the interesting byte falls.
  for (std::size_t pad = 1; pad <= 9; ++pad) {
    // With seven bytes of padding a two-byte sequence straddles the first word's end; with eight
    // it starts exactly on the next word.
    EXPECT_EQ(is_valid_utf8(std::string(pad, 'a') + c.bytes), c.valid) << c.name << " after " << pad;
    // ASCII behind a truncated row must not complete it: C3 followed by 'a' still lacks its
    // continuation byte.
    EXPECT_EQ(is_valid_utf8(c.bytes + std::string(pad, 'a')), c.valid) << c.name << " before " << pad;
  }
}

// Several rows sit on either side of a limit: U+D7FF and U+E000 are the valid neighbours of the
// surrogate range, and F4 8F BF BF passes where F4 90 80 80 fails.
INSTANTIATE_TEST_SUITE_P(
    Table, Utf8Validation,
    ::testing::Values(
        Utf8Case{"empty", "", true}, Utf8Case{"ascii", "{\"a\":1}", true},
        Utf8Case{"two bytes", "\xC3\xA9", true}, Utf8Case{"three bytes", "\xE2\x9C\x93", true},
        Utf8Case{"four bytes", "\xF0\x9F\x98\x80", true}, Utf8Case{"U+10FFFF", "\xF4\x8F\xBF\xBF", true},
        Utf8Case{"U+D7FF", "\xED\x9F\xBF", true}, Utf8Case{"U+E000", "\xEE\x80\x80", true},
        Utf8Case{"NUL", std::string("\0", 1), true},
        Utf8Case{"lone continuation", "\x80", false}, Utf8Case{"0xFF", "\xFF", false},
        Utf8Case{"0xFE", "\xFE", false},
        Utf8Case{"overlong slash (C0)", "\xC0\xAF", false}, Utf8Case{"overlong C1", "\xC1\xBF", false},
        Utf8Case{"overlong three bytes", "\xE0\x80\xAF", false},
        Utf8Case{"overlong four bytes", "\xF0\x80\x80\xAF", false},
        Utf8Case{"surrogate D800", "\xED\xA0\x80", false}, Utf8Case{"surrogate DFFF", "\xED\xBF\xBF", false},
        Utf8Case{"above U+10FFFF", "\xF4\x90\x80\x80", false}, Utf8Case{"F5 lead", "\xF5\x80\x80\x80", false},
        Utf8Case{"truncated two", "\xC3", false}, Utf8Case{"truncated four", "\xF0\x9F\x98", false},
        Utf8Case{"bad continuation", "\xE2\x28\xA1", false},
        Utf8Case{"ascii after lead", "\xC3(", false}),
    rpc::testing::NameOfCase());

TEST(Utf8Decode, WalksCodePoints) {
  // One code point of each encoded length, 1 to 4 bytes. The calls share `pos`, which goes from 0
  // to 1, 3, 6 and 10, so their order matters.
  const std::string text = "a\xC3\xA9\xE2\x9C\x93\xF0\x9F\x98\x80";
  std::size_t pos = 0;
  EXPECT_EQ(decode_utf8_at(text, pos), U'a');
  EXPECT_EQ(decode_utf8_at(text, pos), U'\u00E9');
  EXPECT_EQ(decode_utf8_at(text, pos), U'\u2713');
  EXPECT_EQ(decode_utf8_at(text, pos), U'\U0001F600');
  EXPECT_EQ(pos, text.size());
}

using namespace std::string_literals;

TEST(Utf8Lossy, ReplacesEachInvalidSequenceOnce) {
  // The number of replacements follows the longest valid prefix: E2 82 could begin a character and
  // gives one, while in ED A0 80 the A0 may not follow ED, so all three bytes are replaced
  // separately.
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
  // The spaces differ in encoded length, U+00A0 taking two bytes and U+3000 three, so trimming has
  // to go by code point, from the back as well.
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
}  // namespace veldrane::platform
