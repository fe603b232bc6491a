/*
 * Checks the parsing of minisign public keys and signatures, and the verification of a message
 * against them. Part of the tests use keys and signatures made with the minisign tool, to prove
 * that both sides agree. The others use an in-process signer, which makes it easy to produce
 * forged, altered and malformed input. Most go through check, which parses the key, then the
 * signature, and verifies last, so the error text tells which stage refused.
 */
#include "update/minisign.hpp"

#include "../rpc/temp_dir.hpp"
#include "minisign_tool.hpp"
#include "test_signer.hpp"

#include <gtest/gtest.h>

namespace veldrane::update {
namespace {

using rpc::testing::TempDir;
using testing::base64;
using testing::MinisignToolKey;
using testing::TestSigner;

// The span borrows the text, so the text has to outlive it.
std::span<const std::uint8_t> bytes_of(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// The verdict of checking `signature_text` over `message` with `public_key_file`.
Status check(std::string_view public_key_file, std::string_view signature_text, std::string_view message) {
  auto key = parse_public_key(public_key_file);
  // The prefixes here and below set a parse failure apart from a refused signature, so a test
  // expecting the latter cannot pass on the former.
  if (!key) return failed("key: " + key.error());
  auto signature = parse_signature(signature_text);
  if (!signature) return failed("signature: " + signature.error());
  return verify_signature(*key, *signature, bytes_of(message));
}

TEST(MinisignTool, KeysAndSignaturesOfTheMinisignToolVerify) {
  TempDir dir;
  const auto key = MinisignToolKey::generate(dir.path(), "release");
  const auto other = MinisignToolKey::generate(dir.path(), "other");
  const std::string package = "a release package\n" + std::string(5000, 'x');
  testing::write_file(dir.path() / "package.tar.gz", package);

  // Runs both signature forms with the same key and package, since the parser has to recognise the
  // form from the signature itself.
  for (bool legacy : {false, true}) {
    SCOPED_TRACE(legacy ? "legacy signature" : "pre-hashed signature");
    const auto signature = key.sign(dir.path() / "package.tar.gz", legacy, "timestamp:1\tfile:package.tar.gz");
    const auto parsed = parse_signature(signature);
    ASSERT_TRUE(parsed) << parsed.error();
    EXPECT_EQ(parsed->form, legacy ? SignatureForm::Legacy : SignatureForm::Prehashed);
    EXPECT_EQ(parsed->trusted_comment, "timestamp:1\tfile:package.tar.gz");

    const std::string public_file = testing::read_file(key.public_file);
    auto verdict = check(public_file, signature, package);
    EXPECT_TRUE(verdict) << verdict.error();
    // The updater's setting form of the same key.
    auto from_setting = parse_public_key_setting(base64(public_file));
    ASSERT_TRUE(from_setting) << from_setting.error();
    EXPECT_TRUE(verify_signature(*from_setting, *parsed, bytes_of(package)));

    // The second key is sound but has another id, so the refusal names the key and not a damaged
    // package.
    auto refused = check(testing::read_file(other.public_file), signature, package);
    ASSERT_FALSE(refused);
    EXPECT_NE(refused.error().find("signed with another key"), std::string::npos) << refused.error();
  }
}

TEST(MinisignTool, KeyIdsReadAsTheToolPrintsThem) {
  TempDir dir;
  const auto key = MinisignToolKey::generate(dir.path(), "release");
  const std::string file = testing::read_file(key.public_file);
  auto parsed = parse_public_key(file);
  ASSERT_TRUE(parsed);
  // "untrusted comment: minisign public key 345E9462EAA7255B"
  EXPECT_NE(file.find("minisign public key " + key_id_text(parsed->key_id) + "\n"), std::string::npos) << file;
  // Without leading zeros, as the tool prints them.
  EXPECT_EQ(key_id_text(KeyId{0x64, 0xB0, 0x5B, 0x1E, 0xED, 0x27, 0xFC, 0x07}), "7FC27ED1E5BB064");
}

TEST(MinisignVerify, RefusesEveryAlterationWithItsReason) {
  const TestSigner signer;
  const TestSigner stranger;
  // Has the stranger's key under the signer's id. Comparing ids no longer tells them apart, so the
  // signature check itself has to refuse.
  const TestSigner forger = stranger.with_key_id_of(signer);
  const std::string package = "package bytes";
  const std::string key = signer.public_key_file();
  const std::string signature = signer.sign(package);

  // Rewrites the trusted comment line, keeping its global signature.
  auto with_comment = [&](const std::string& comment) {
    // The 18 characters are the line feed plus "trusted comment: ". The leading line feed keeps
    // the search from matching inside "untrusted comment: " on the first line.
    const auto start = signature.find("\ntrusted comment: ") + 18;
    const auto end = signature.find('\n', start);
    return signature.substr(0, start) + comment + signature.substr(end);
  };

  struct Case {
    const char* name;
    std::string key, signature, message;
    const char* reason;  // empty: verifies
  };
  // The first three rows must verify, which shows that the later refusals come from the
  // alteration. In the trusted comment rows the package signature still holds, and it is the
  // global signature, which covers the comment, that fails.
  const Case cases[] = {
      {"pre-hashed", key, signature, package, ""},
      {"legacy", key, signer.sign(package, false), package, ""},
      {"empty package", key, signer.sign(""), "", ""},
      {"another key", stranger.public_key_file(), signature, package, "signed with another key"},
      {"another key with the same id", forger.public_key_file(), signature, package, "does not verify"},
      {"signed by a forger with the id", key, forger.sign(package), package, "does not verify"},
      {"package altered", key, signature, "package bytez", "does not verify"},
      {"package extended", key, signature, package + "\n", "does not verify"},
      {"legacy package altered", key, signer.sign(package, false), "Package bytes", "does not verify"},
      {"trusted comment altered", key, with_comment("timestamp:1700000001\tfile:package.tar.gz"), package,
       "trusted comment"},
      {"trusted comment emptied", key, with_comment(""), package, "trusted comment"},
  };
  for (const auto& c : cases) {
    auto verdict = check(c.key, c.signature, c.message);
    if (*c.reason == '\0') {
      EXPECT_TRUE(verdict) << c.name << ": " << verdict.error();
    } else {
      ASSERT_FALSE(verdict) << c.name;
      EXPECT_NE(verdict.error().find(c.reason), std::string::npos) << c.name << ": " << verdict.error();
    }
  }
}

TEST(MinisignParse, RefusesMalformedKeysAndSignatures) {
  const TestSigner signer;
  const std::string key = signer.public_key_file();
  const std::string signature = signer.sign("x");
  // Keeps its final line feed, which the malformed keys below rely on when they add or cut text.
  const auto key_line = key.substr(key.find('\n') + 1);
  // Returns line n of the signature, counted from 0 and without its line feed.
  auto line = [&](int n) {
    std::size_t start = 0;
    for (int i = 0; i < n; ++i) start = signature.find('\n', start) + 1;
    return signature.substr(start, signature.find('\n', start) - start);
  };

  // A key is 42 bytes: 2 for the algorithm, 8 for the id and 32 for the key, or 56 base64
  // characters. "Ex" with 40 more has the right length but an unknown algorithm, and "Ed" with 41
  // is one byte too long. Cutting 4 characters leaves valid base64 of 39 bytes.
  for (const std::string& bad_key : {std::string(), std::string("untrusted comment: x\n"), key_line,
                                     "comment: x\n" + key_line,
                                     "untrusted comment: x\n" + key_line + "extra line\n",
                                     "untrusted comment: x\n" + key_line.substr(4),
                                     "untrusted comment: x\n" + base64("Ex" + std::string(40, 'k')) + "\n",
                                     "untrusted comment: x\n" + base64("Ed" + std::string(41, 'k')) + "\n",
                                     "untrusted comment: x\n" + key_line.substr(0, 55) + "!\n",
                                     "untrusted comment: x\n " + key_line}) {
    EXPECT_FALSE(parse_public_key(bad_key)) << bad_key;
  }
  EXPECT_FALSE(parse_public_key_setting("not base64!"));
  // Decodes well, but the text inside has no key line.
  EXPECT_FALSE(parse_public_key_setting(base64("untrusted comment: x\n")));
  EXPECT_TRUE(parse_public_key_setting(signer.public_key_setting()));
  // Windows line ends and a missing final line feed change nothing.
  EXPECT_TRUE(parse_public_key("untrusted comment: x\r\n" + key_line.substr(0, key_line.size() - 1)));

  const std::string c0 = line(0) + "\n", s1 = line(1) + "\n", t2 = line(2) + "\n", g3 = line(3) + "\n";
  // The four lines put back together must parse, or the refusals below would prove nothing.
  ASSERT_TRUE(parse_signature(c0 + s1 + t2 + g3));
  // A signature line holds 74 bytes, 2 for the algorithm, 8 for the id and 64 for the signature.
  // "EE" with 72 more fails on the algorithm alone and "ED" with 71 is one byte short. The global
  // signature is 64 bytes, so 63 are refused.
  for (const std::string& bad : {std::string(), c0 + s1 + t2, c0 + s1 + t2 + g3 + "more\n", s1 + t2 + g3 + c0,
                                 "comment\n" + s1 + t2 + g3, c0 + s1 + "comment: x\n" + g3,
                                 c0 + base64("EE" + std::string(72, 's')) + "\n" + t2 + g3,
                                 c0 + base64("ED" + std::string(71, 's')) + "\n" + t2 + g3,
                                 c0 + s1 + t2 + base64(std::string(63, 'g')) + "\n", c0 + s1 + t2 + "!!!!\n",
                                 c0 + s1.substr(1) + t2 + g3}) {
    EXPECT_FALSE(parse_signature(bad)) << bad;
  }
  EXPECT_TRUE(parse_signature(line(0) + "\r\n" + line(1) + "\r\n" + line(2) + "\r\n" + line(3)));
}

// In "aGVsbG8=" the last digit carries two spare bits that must be zero. '8' stands for 60, or
// 111100, and '9' for 61, or 111101, so '9' sets a bit that belongs to no byte. Missing or doubled
// padding, spaces and line feeds are refused too.
TEST(DecodeBase64, IsStrict) {
  EXPECT_EQ(decode_base64("aGVsbG8=").value(), "hello");
  EXPECT_EQ(decode_base64("").value(), "");
  // "aGVsbG9=" has stray bits; "\xE1" is "a" with the high bit set, which
  // libsodium alone would read as "a".
  for (const char* bad : {"aGVsbG8", "aGVsbG9=", "aGVs bG8=", "aGVsbG8==", "aGVsbG8=\n", "aGVs\nbG8=", "*GVsbG8=",
                          "\xE1GVsbG8=", "aGVsbG\xB8="}) {
    EXPECT_FALSE(decode_base64(bad)) << bad;
  }
}

}  // namespace
}  // namespace veldrane::update
