/*
 * Feeds split_at_white_space a table of texts and compares the pieces it returns. Each row runs as
 * a test of its own, named from its label by NameOfCase.
 */
#include "rpc/white_space_split.hpp"

#include "test_names.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace veldrane::rpc {
namespace {

using Pieces = std::vector<std::string>;

struct SplitCase {
  const char* name;
  std::string text;
  // No value means the text was refused as invalid UTF-8; an empty list means valid text without
  // any piece.
  std::optional<Pieces> pieces;
  friend void PrintTo(const SplitCase& c, std::ostream* os) { *os << c.name; }
};

class WhiteSpaceSplit : public ::testing::TestWithParam<SplitCase> {};

TEST_P(WhiteSpaceSplit, Splits) {
  const auto& c = GetParam();
  EXPECT_EQ(split_at_white_space(c.text), c.pieces) << c.name;
}

// Literals such as "\xA0" "b" are split because a hex escape takes in every hex digit that
// follows, and b is one. U+200B and U+2003 both start with the bytes E2 80, so only the whole code
// point tells a separator from text.
INSTANTIATE_TEST_SUITE_P(
    Table, WhiteSpaceSplit,
    ::testing::Values(
        SplitCase{"two blanks", "  ", Pieces{}}, SplitCase{"empty", "", Pieces{}},
        SplitCase{"three pieces", "/opt/node /app/index.js desktop", Pieces{"/opt/node", "/app/index.js", "desktop"}},
        SplitCase{"runs and ends", " \t a \r\n\v\f b  ", Pieces{"a", "b"}},
        SplitCase{"no-break space U+00A0", "a\xC2\xA0" "b", Pieces{"a", "b"}},
        SplitCase{"next line U+0085", "a\xC2\x85" "b", Pieces{"a", "b"}},
        SplitCase{"em space U+2003", "a\xE2\x80\x83" "b", Pieces{"a", "b"}},
        SplitCase{"ideographic space U+3000", "\xE3\x80\x80" "a\xE3\x80\x80", Pieces{"a"}},
        SplitCase{"line separator U+2028", "a\xE2\x80\xA8" "b", Pieces{"a", "b"}},
        SplitCase{"zero width space is not white space", "a\xE2\x80\x8B" "b", Pieces{"a\xE2\x80\x8B" "b"}},
        SplitCase{"quotes mean nothing", "\"a b\"", Pieces{"\"a", "b\""}},
        SplitCase{"non-ascii piece kept whole", "n\xC3\xB6" "de x", Pieces{"n\xC3\xB6" "de", "x"}},
        SplitCase{"invalid utf-8", "node \xFF", std::nullopt}),
    testing::NameOfCase());

}  // namespace
}  // namespace veldrane::rpc
