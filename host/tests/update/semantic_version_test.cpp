/*
 * Checks version parsing, ordering and the decision to offer an update, with tables of inputs and
 * expected outcomes. Parsing is tested first because the ordering tests dereference its result to
 * feed compare_versions. The offer test goes through is_newer_version with raw text instead, so it
 * also covers text that does not parse on either side.
 */
#include "update/semantic_version.hpp"

#include <gtest/gtest.h>

namespace veldrane::update {
namespace {

TEST(ParseVersion, ReadsStrictSemanticVersions) {
  struct Case {
    const char* text;
    bool valid;
  };
  // The table probes the limits as well as the grammar: 18446744073709551615 is the largest
  // unsigned 64-bit number and must parse, while one more must be refused rather than wrap round
  // to 0. One lowercase v may lead, so "v0.53.0" passes but "V1.2.3" and "vv1.2.3" do not.
  for (const Case& c : std::initializer_list<Case>{
           {"0.53.0", true},
           {"v0.53.0", true},
           {"10.20.30", true},
           {"1.0.0-alpha", true},
           {"1.0.0-alpha.1", true},
           {"1.0.0-0.3.7", true},
           {"1.0.0-x.7.z.92", true},
           {"1.0.0-x-y-z.--", true},
           {"1.0.0+20130313144700", true},
           {"1.0.0-beta+exp.sha.5114f85", true},
           {"18446744073709551615.0.0", true},
           {"", false},
           {"v", false},
           {"1", false},
           {"1.2", false},
           {"1.2.3.4", false},
           {"01.2.3", false},
           {"1.02.3", false},
           {"1.2.03", false},
           {"1.2.3-01", false},  // numeric pre-release identifiers have no leading zero
           {"1.2.3-", false},
           {"1.2.3-a..b", false},
           {"1.2.3+", false},
           {"1.2.3+a+b", false},
           {"1.2.3-a_b", false},
           {" 1.2.3", false},
           {"1.2.3 ", false},
           {"V1.2.3", false},
           {"vv1.2.3", false},
           {"-1.2.3", false},
           {"1.-2.3", false},
           {"1.2.x", false},
           {"18446744073709551616.0.0", false},  // does not fit
           {"1.2.3\n", false},
       }) {
    // The text is quoted in the failure message so that the empty and space-padded cases can be
    // told apart.
    EXPECT_EQ(parse_version(c.text).has_value(), c.valid) << '"' << c.text << '"';
  }
}

TEST(CompareVersions, FollowsSemanticVersioningPrecedence) {
  // Each is lower than the next (the semantic versioning document's own chain, and more).
  const char* ascending[] = {"0.9.9",       "0.53.0-rc.1", "0.53.0",         "0.53.1",         "0.54.0",
                             "1.0.0-0",     "1.0.0-2",     "1.0.0-10",       "1.0.0-alpha",    "1.0.0-alpha.1",
                             "1.0.0-alpha.beta", "1.0.0-beta", "1.0.0-beta.2", "1.0.0-beta.11", "1.0.0-rc.1",
                             "1.0.0",       "1.0.1",       "1.1.0",          "2.0.0",          "10.0.0"};
  // Only neighbours are compared, so an entry added to the chain must go exactly where it ranks.
  // 1.0.0-2 stands before 1.0.0-10 because numeric identifiers compare as numbers, and both stand
  // before 1.0.0-alpha because numbers rank below words.
  for (std::size_t i = 0; i + 1 < std::size(ascending); ++i) {
    auto lower = parse_version(ascending[i]);
    auto higher = parse_version(ascending[i + 1]);
    // Stops the test on a version that does not parse, since the lines below dereference both
    // results.
    ASSERT_TRUE(lower && higher) << ascending[i] << " " << ascending[i + 1];
    EXPECT_TRUE(compare_versions(*lower, *higher) < 0) << ascending[i] << " < " << ascending[i + 1];
    // The swapped comparison catches an ordering that answers "less" both ways round.
    EXPECT_TRUE(compare_versions(*higher, *lower) > 0) << ascending[i + 1] << " > " << ascending[i];
  }
}

TEST(CompareVersions, BuildMetadataAndTheLeadingVDoNotCount) {
  EXPECT_TRUE(compare_versions(*parse_version("1.0.0+build.1"), *parse_version("1.0.0+build.2")) == 0);
  EXPECT_TRUE(compare_versions(*parse_version("v1.0.0"), *parse_version("1.0.0")) == 0);
}

TEST(IsNewerVersion, OffersOnlyStrictlyNewerReleases) {
  struct Case {
    const char* offered;
    const char* running;
    bool newer;
  };
  // A final release outranks its own candidates, so 0.53.0 is offered to 0.53.0-rc.2 but not the
  // reverse. Unreadable text on either side means no offer.
  for (const Case& c : std::initializer_list<Case>{
           {"0.54.0", "0.53.0", true},
           {"v0.54.0", "0.53.0", true},
           {"0.53.1", "0.53.0", true},
           {"1.0.0", "0.53.0", true},
           {"0.53.0", "0.53.0-rc.2", true},
           {"0.53.0", "0.53.0", false},
           {"0.53.0+rebuild", "0.53.0", false},
           {"0.52.9", "0.53.0", false},
           {"0.53.0-rc.1", "0.53.0", false},
           {"0.100.0", "0.53.0", true},  // numbers, not text
           {"0.6.0", "0.53.0", false},
           {"garbage", "0.53.0", false},
           {"", "0.53.0", false},
           {"0.54.0", "not a version", false},
       }) {
    EXPECT_EQ(is_newer_version(c.offered, c.running), c.newer) << c.offered << " vs " << c.running;
  }
}

}  // namespace
}  // namespace veldrane::update
