/*
 * Asks a local HTTP server for its release manifest and checks what `check_for_update` makes of
 * the answer. The result has two layers: a failure when no endpoint was usable, and otherwise an
 * optional release that is empty when nothing newer exists. The tests cover both layers, the order
 * in which endpoints are tried, and the rules for addresses and redirects.
 */
#include "update/release_check.hpp"

#include "release_server.hpp"

#include <gtest/gtest.h>

namespace veldrane::update {
namespace {

using std::chrono::milliseconds;
using testing::ReleaseServer;
using testing::Scripted;

TEST(ReleaseCheck, OffersANewerReleaseWithItsSignedPackage) {
  ReleaseServer server;
  server.publish("0.54.0", "package");
  auto found = check_for_update(server.config());
  ASSERT_TRUE(found) << found.error();
  ASSERT_TRUE(*found);
  EXPECT_EQ((*found)->version, "0.54.0");
  EXPECT_EQ((*found)->url, server.http.url("/package.tar.gz"));
  EXPECT_EQ((*found)->notes, "notes of 0.54.0");
}

// Being up to date is a success with an empty offer, not a failure. The versions are the running
// one, a lower patch, and a pre-release, which ranks before the release of the same number.
TEST(ReleaseCheck, OffersNothingWhenTheRunningVersionIsTheNewest) {
  ReleaseServer server;
  for (const char* version : {"0.53.0", "0.52.9", "0.53.0-rc.1"}) {
    server.publish(version, "package");
    auto found = check_for_update(server.config());
    ASSERT_TRUE(found) << version << ": " << found.error();
    EXPECT_FALSE(*found) << version;
  }
}

// Each faulty endpoint is asked twice: with a good one after it, where the release must still be
// found, and alone, where its reason must come out.
TEST(ReleaseCheck, PassesOverAnEndpointThatFailsForTheNext) {
  ReleaseServer server;
  server.publish("0.54.0", "package");
  const std::string good = server.http.url("/latest.json");
  // A manifest that would be accepted, so the slow, cut and oversized answers can fail only by the
  // way they are delivered.
  const std::string valid_manifest = server.manifest("0.54.0", server.signer.sign("package"));
  struct Case {
    const char* name;
    Scripted first;
    const char* reason;
  };
  // Ten bytes every 100 ms never pauses for long, yet 500 bytes take about five seconds, so the
  // time limit has to cover the whole answer. The 204,800 blanks in front of the manifest are
  // legal JSON whitespace, which leaves size as the only objection.
  const Case cases[] = {
      {"garbage", {.body = "<html>502 Bad Gateway</html>"}, "not JSON"},
      {"an error status", {.status = 503, .body = "busy"}, "HTTP 503"},
      {"slow to answer", {.body = valid_manifest, .delay = milliseconds(1500)}, "too slow"},
      {"slow to finish", {.body = valid_manifest, .piece = 10, .pause = milliseconds(100)}, "too slow"},
      {"cut off", {.body = valid_manifest, .cut_after = 30}, "cut off"},
      {"far too large", {.body = std::string(200 << 10, ' ') + valid_manifest}, "allowed"},
      {"lacking this platform", {.body = server.manifest("0.54.0", server.signer.sign("package"), "windows-x86_64")},
       "offers nothing for linux-x86_64"},
      {"a broken signature", {.body = server.manifest("0.54.0", "not a signature")}, "signature is malformed"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    server.http.route("/first.json", c.first);
    auto found = check_for_update(server.config({server.http.url("/first.json"), good}));
    ASSERT_TRUE(found) << found.error();
    ASSERT_TRUE(*found);
    EXPECT_EQ((*found)->version, "0.54.0");

    // When a later endpoint succeeds, the earlier failure does not show in the result, so the
    // reason is read from a check without the fallback.
    auto alone = check_for_update(server.config({server.http.url("/first.json")}));
    ASSERT_FALSE(alone);
    EXPECT_NE(alone.error().find(c.reason), std::string::npos) << alone.error();
  }
}

TEST(ReleaseCheck, FailsWithEveryEndpointsReasonWhenNoneAnswersUsefully) {
  ReleaseServer server;
  server.http.route("/garbage.json", {.body = "{\"version\": "});
  const std::string closed = "http://127.0.0.1:9/latest.json";  // the discard port: nothing listens
  // Three different failures in one list: a refused connection, broken JSON and an address of the
  // wrong kind. The single error must carry all three reasons.
  auto found = check_for_update(server.config({closed, server.http.url("/garbage.json"), "ftp://example.org/x"}));
  ASSERT_FALSE(found);
  EXPECT_NE(found.error().find("cannot reach the server"), std::string::npos) << found.error();
  EXPECT_NE(found.error().find("not JSON"), std::string::npos) << found.error();
  EXPECT_NE(found.error().find("ftp://example.org/x: not an https address"), std::string::npos) << found.error();

  auto none = server.config();
  // An empty list is a failure too; answering "no update" would hide that nobody was asked.
  none.endpoints.clear();
  EXPECT_FALSE(check_for_update(none));
}

TEST(ReleaseCheck, AReleaseBuildFetchesOverHttpsOnly) {
  ReleaseServer server;
  server.publish("0.54.0", "package");
  auto config = server.config();
  // The test server speaks plain HTTP, so this setting alone makes its address unacceptable.
  config.fetch.allow_http = false;
  auto found = check_for_update(config);
  ASSERT_FALSE(found);
  EXPECT_NE(found.error().find("not an https address"), std::string::npos) << found.error();
  // The address is turned down before a request is made, not after the answer.
  EXPECT_EQ(server.http.hits("/latest.json"), 0);
}

// The first address holds no manifest, only a 302 to the real one, so an offer proves that the
// redirect was followed.
TEST(ReleaseCheck, FollowsRedirectsAsReleaseHostsUseThem) {
  ReleaseServer server;
  server.publish("0.54.0", "package");
  server.http.route("/releases/latest/download/latest.json",
                    {.status = 302, .body = "", .headers = {"Location: " + server.http.url("/latest.json")}});
  auto found = check_for_update(server.config({server.http.url("/releases/latest/download/latest.json")}));
  ASSERT_TRUE(found) << found.error();
  EXPECT_TRUE(*found);
}

}  // namespace
}  // namespace veldrane::update
