/*
 * Feeds manifest texts straight to the parser, without a server. `parse_manifest` judges the
 * document as a whole, and `package_for_platform` takes the same text, picks one platform's entry
 * and checks that its address and signature can be used. The tests start from one good manifest,
 * edit a copy and look for a telling part of the error.
 */
#include "update/release_manifest.hpp"

#include "test_signer.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace veldrane::update {
namespace {

using testing::base64;
using testing::TestSigner;

// Created on first use and then shared, so signatures made in different tests come from the same
// key.
const TestSigner& signer() {
  static const TestSigner s;
  return s;
}

// Builds a new value on each call, so a test may edit its copy freely. The signature field holds
// the complete signature text in base64, and the two platforms have different addresses and
// signatures, so picking the wrong entry would show.
nlohmann::json good_manifest() {
  return {{"version", "0.54.0"},
          {"notes", "Faster startup"},
          {"pub_date", "2025-03-01T10:00:00Z"},
          {"platforms",
           {{"linux-x86_64", {{"url", "https://example.org/veldrane-0.54.0-linux-x86_64.tar.gz"},
                              {"signature", base64(signer().sign("package"))}}},
            {"windows-x86_64", {{"url", "https://example.org/veldrane-0.54.0-setup.exe"},
                                {"signature", base64(signer().sign("installer"))}}}}}};
}

TEST(ReleaseManifest, ReadsTheVersionNotesAndThePlatformsPackage) {
  const std::string text = good_manifest().dump(2);
  auto manifest = parse_manifest(text);
  ASSERT_TRUE(manifest) << manifest.error();
  EXPECT_EQ(manifest->version, "0.54.0");
  EXPECT_EQ(manifest->notes, "Faster startup");
  EXPECT_EQ(manifest->pub_date, "2025-03-01T10:00:00Z");

  // Works from the text, not from the manifest parsed above, and brings the version and notes
  // along with the platform's own address.
  auto package = package_for_platform(text, "linux-x86_64", false);
  ASSERT_TRUE(package) << package.error();
  EXPECT_EQ(package->version, "0.54.0");
  EXPECT_EQ(package->url, "https://example.org/veldrane-0.54.0-linux-x86_64.tar.gz");
  // This comment sits inside the encoded signature, so reading it shows that the field was decoded
  // and parsed.
  EXPECT_EQ(package->signature.trusted_comment, "timestamp:1700000000\tfile:package.tar.gz");
  EXPECT_EQ(package->notes, "Faster startup");
}

// A missing key and an explicit null both end up as no value.
TEST(ReleaseManifest, NotesAndDateAreOptional) {
  auto manifest = good_manifest();
  manifest.erase("notes");
  manifest["pub_date"] = nullptr;
  auto parsed = parse_manifest(manifest.dump());
  ASSERT_TRUE(parsed) << parsed.error();
  EXPECT_FALSE(parsed->notes);
  EXPECT_FALSE(parsed->pub_date);
}

TEST(ReleaseManifest, RefusesMalformedManifests) {
  using json = nlohmann::json;
  struct Case {
    const char* name;
    std::string text;
    const char* reason;
  };
  // Applies one edit to a fresh good manifest and returns its text, so each case differs from a
  // valid document in a single respect.
  auto edited = [](auto edit) {
    json m = good_manifest();
    edit(m);
    return m.dump();
  };
  // The broken Windows entry makes the whole manifest fail although the Linux one is intact, and
  // the error names the platform at fault. A byte 0xff cannot occur in UTF-8, so that text is
  // rejected as JSON before its version is looked at.
  const Case cases[] = {
      {"empty", "", "not JSON"},
      {"html", "<html><body>Bad gateway</body></html>", "not JSON"},
      {"truncated", good_manifest().dump().substr(0, 60), "not JSON"},
      {"array", "[]", "not a JSON object"},
      {"string", "\"0.54.0\"", "not a JSON object"},
      {"no version", edited([](json& m) { m.erase("version"); }), "no version"},
      {"numeric version", edited([](json& m) { m["version"] = 54; }), "no version"},
      {"not a version", edited([](json& m) { m["version"] = "latest"; }), "not a version"},
      {"notes not text", edited([](json& m) { m["notes"] = json::array(); }), "notes"},
      {"date not text", edited([](json& m) { m["pub_date"] = 1700000000; }), "pub_date"},
      {"no platforms", edited([](json& m) { m.erase("platforms"); }), "no platforms"},
      {"platforms not an object", edited([](json& m) { m["platforms"] = json::array(); }), "no platforms"},
      {"entry without url", edited([](json& m) { m["platforms"]["linux-x86_64"].erase("url"); }), "url and a signature"},
      {"entry without signature", edited([](json& m) { m["platforms"]["linux-x86_64"].erase("signature"); }),
       "url and a signature"},
      {"another platform broken", edited([](json& m) { m["platforms"]["windows-x86_64"]["url"] = 5; }),
       "windows-x86_64"},
      {"entry not an object", edited([](json& m) { m["platforms"]["linux-x86_64"] = "https://x"; }),
       "url and a signature"},
      {"invalid UTF-8", "{\"version\": \"0.54.0\xff\", \"platforms\": {}}", "not JSON"},
  };
  for (const auto& c : cases) {
    auto parsed = parse_manifest(c.text);
    ASSERT_FALSE(parsed) << c.name;
    EXPECT_NE(parsed.error().find(c.reason), std::string::npos) << c.name << ": " << parsed.error();
    // The lookup must refuse the same text, so a caller that skips `parse_manifest` gets no
    // package out of a bad manifest.
    EXPECT_FALSE(package_for_platform(c.text, "linux-x86_64", true)) << c.name;
  }
}

// These manifests are valid JSON of the right shape; what fails is using the Linux entry, or
// finding it.
TEST(ReleaseManifest, RefusesAPlatformEntryThatCannotBeUsed) {
  using json = nlohmann::json;
  // Replaces the whole entry, so a case has to give both the address and the signature.
  auto with_entry = [](json entry) {
    json m = good_manifest();
    m["platforms"]["linux-x86_64"] = std::move(entry);
    return m.dump();
  };
  const std::string signature = base64(signer().sign("package"));
  struct Case {
    const char* name;
    std::string text;
    bool allow_http;
    const char* reason;  // empty: usable
  };
  // Allowing http admits that one scheme more, so a file address is refused even then. The
  // signature fails at two depths: raw signature text contains blanks and line ends and is not
  // base64, while encoded garbage decodes well and is then malformed.
  const Case cases[] = {
      {"https", with_entry({{"url", "https://h/p.tar.gz"}, {"signature", signature}}), false, ""},
      {"http in a release build", with_entry({{"url", "http://h/p.tar.gz"}, {"signature", signature}}), false,
       "not an https address"},
      {"http in a test build", with_entry({{"url", "http://127.0.0.1:9/p.tar.gz"}, {"signature", signature}}), true,
       ""},
      {"file address", with_entry({{"url", "file:///etc/passwd"}, {"signature", signature}}), true,
       "not an https address"},
      {"no host", with_entry({{"url", "https:///p.tar.gz"}, {"signature", signature}}), false, "not an https address"},
      {"blank in address", with_entry({{"url", "https://h/p .tar.gz"}, {"signature", signature}}), false,
       "not an https address"},
      {"signature not base64", with_entry({{"url", "https://h/p"}, {"signature", "%%%"}}), false, "not base64"},
      {"signature text raw", with_entry({{"url", "https://h/p"}, {"signature", signer().sign("package")}}), false,
       "not base64"},
      {"signature garbage", with_entry({{"url", "https://h/p"}, {"signature", base64("garbage")}}), false,
       "malformed"},
      {"missing platform", [] {
         // Built by a lambda called on the spot, because `with_entry` can replace the entry but
         // not remove it.
         json m = good_manifest();
         m["platforms"].erase("linux-x86_64");
         return m.dump();
       }(), false, "offers nothing for linux-x86_64"},
  };
  for (const auto& c : cases) {
    auto package = package_for_platform(c.text, "linux-x86_64", c.allow_http);
    // An empty reason marks an entry that must be accepted; the first character tells.
    if (*c.reason == '\0') {
      EXPECT_TRUE(package) << c.name << ": " << package.error();
    } else {
      ASSERT_FALSE(package) << c.name;
      EXPECT_NE(package.error().find(c.reason), std::string::npos) << c.name << ": " << package.error();
    }
  }
}

TEST(ReleaseManifest, ThisPlatformHasAName) {
#if defined(__x86_64__)
  EXPECT_EQ(this_platform(), "linux-x86_64");
#else
  // On other processors only the six characters of "linux-" are fixed, so the rest of the name is
  // left open.
  EXPECT_EQ(this_platform().substr(0, 6), "linux-");
#endif
}

}  // namespace
}  // namespace veldrane::update
