/*
 * Downloads packages from a local HTTP server whose scripted answers arrive whole, cut off, slow
 * or altered, and checks either the resulting file or the words of the error. A test first
 * publishes a release, which sets both the manifest and the package, and may then route the
 * package path again to serve something else under the same signature. The release to fetch comes
 * from `check_for_update`, since the download needs its address and signature. `Seen` gathers the
 * progress calls for the tests that compare them.
 */
#include "update/package_download.hpp"

#include "release_server.hpp"
#include "update/release_check.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

namespace veldrane::update {
namespace {

using std::chrono::milliseconds;
using testing::ReleaseServer;
using testing::Scripted;

// Repeatable bytes that depend only on the index: index 0 gives 0 and index 1 gives 187. A shorter
// result is therefore a prefix of a longer one, so `package_bytes(100'001)` is the 100,000-byte
// package with one byte added.
std::string package_bytes(std::size_t size) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 2654435761u) >> 13);
  return bytes;
}

// `pread` takes its own offset, so reading starts at the beginning wherever the writer left the
// file position, and does not move it. The loop ends at end of file or on an error; an error
// yields a short string, which then fails the comparison.
std::string contents(int fd) {
  std::string bytes;
  char buffer[65536];
  ssize_t n;
  std::uint64_t offset = 0;
  while ((n = ::pread(fd, buffer, sizeof buffer, static_cast<off_t>(offset))) > 0) {
    bytes.append(buffer, static_cast<std::size_t>(n));
    offset += static_cast<std::uint64_t>(n);
  }
  return bytes;
}

struct Seen {
  // A list and not a single value, so that a second call would show; an entry without a value
  // stands for an unknown length.
  std::vector<std::optional<std::uint64_t>> started;
  std::uint64_t received = 0;
  int blocks = 0;
  int finished = 0;

  // The callbacks hold `this`, so the `Seen` object must stay in place and alive until the
  // download returns.
  DownloadObserver observer() {
    return {[this](std::optional<std::uint64_t> total) { started.push_back(total); },
            [this](std::uint64_t length) {
              received += length;
              ++blocks;
            },
            [this] { ++finished; }};
  }
};

// Two ways to have nothing to download: the check failed, or it succeeded without an offer. Both
// become failures starting with "check: ", which keeps them apart from errors of the download
// itself.
Result<VerifiedPackage> download(ReleaseServer& server, Seen& seen) {
  auto release = check_for_update(server.config());
  if (!release) return Result<VerifiedPackage>::failure("check: " + release.error());
  if (!*release) return Result<VerifiedPackage>::failure("check: no update");
  return download_verified_package(**release, server.config(), seen.observer());
}

TEST(PackageDownload, FetchesTheSignedPackageIntoAPrivateFileWithProgress) {
  ReleaseServer server;
  const std::string package = package_bytes(300'000);
  server.publish("0.54.0", package);
  // Must come after `publish`, whose plain answer it replaces. The 300,000 bytes go out in five
  // pieces, four of 65,536 and one of 37,856.
  server.http.route("/package.tar.gz", {.body = package, .piece = 65536, .pause = milliseconds(5)});
  Seen seen;
  auto downloaded = download(server, seen);
  ASSERT_TRUE(downloaded) << downloaded.error();
  EXPECT_EQ(downloaded->size, package.size());
  EXPECT_EQ(contents(downloaded->file.get()), package);
  EXPECT_EQ(downloaded->release.version, "0.54.0");

  ASSERT_EQ(seen.started.size(), 1u);
  EXPECT_EQ(seen.started[0], package.size());
  EXPECT_EQ(seen.received, package.size());
  // Only more than one block is required, because network reads need not match the pieces sent.
  EXPECT_GT(seen.blocks, 1);
  EXPECT_EQ(seen.finished, 1);

  // Nobody else can open it: it has no name.
  EXPECT_EQ(std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(downloaded->file.get())).string().find(
                "(deleted)") != std::string::npos,
            true);
}

// Without a length header the total is reported as missing, not as zero, while the received bytes
// are still counted in full.
TEST(PackageDownload, AnUnannouncedLengthIsReportedAsUnknown) {
  ReleaseServer server;
  const std::string package = package_bytes(50'000);
  server.publish("0.54.0", package);
  server.http.route("/package.tar.gz", {.body = package, .no_length = true});
  Seen seen;
  auto downloaded = download(server, seen);
  ASSERT_TRUE(downloaded) << downloaded.error();
  ASSERT_EQ(seen.started.size(), 1u);
  EXPECT_EQ(seen.started[0], std::nullopt);
  EXPECT_EQ(seen.received, package.size());
}

// The signature always belongs to the 100,000-byte package; only what the server sends varies.
TEST(PackageDownload, RefusesWhatDoesNotArriveWholeAndSigned) {
  const std::string package = package_bytes(100'000);
  struct Case {
    const char* name;
    Scripted served;
    const char* reason;
  };
  // One bit changes and the length stays, so nothing but the signature can tell.
  std::string altered = package;
  altered[54321] ^= 0x01;
  // The sizes choose which limit acts: 900,000 bytes stay below the 1,048,576 allowed and break
  // only the announced 100,000, while 1,500,000 unannounced bytes break the allowed size. With no
  // length, 99,999 bytes and a closed connection look like a complete answer, so that case falls
  // to the signature, as does the package with one byte added.
  const Case cases[] = {
      {"cut off", {.body = package, .cut_after = 40'000}, "cut off"},
      {"cut off, chunked", {.body = package, .no_length = true, .chunked = true, .cut_after = 40'000}, "cut off"},
      {"far larger than announced", {.body = package_bytes(900'000), .announced = 100'000, .chunked = true},
       "more than the 100000 bytes it announced"},
      {"larger than allowed, unannounced", {.body = package_bytes(1'500'000), .no_length = true},
       "larger than the 1048576 bytes allowed"},
      {"announcing more than allowed", {.body = package, .announced = 5'000'000, .cut_after = 10}, "allowed"},
      {"stalled", {.body = package, .piece = 500, .pause = milliseconds(3000)}, "too slow"},
      {"gone", {.status = 404, .body = "no such release"}, "HTTP 404"},
      {"one byte altered", {.body = altered}, "does not verify"},
      {"shorter, connection closed", {.body = package.substr(0, 99'999), .no_length = true}, "does not verify"},
      {"another file", {.body = package_bytes(100'001)}, "does not verify"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new server for each case, so no route is left over; `publish` precedes `route`, or it
    // would put the good package back.
    ReleaseServer server;
    server.publish("0.54.0", package);
    server.http.route("/package.tar.gz", c.served);
    Seen seen;
    auto downloaded = download(server, seen);
    ASSERT_FALSE(downloaded);
    EXPECT_NE(downloaded.error().find(c.reason), std::string::npos) << downloaded.error();
  }
}

TEST(PackageDownload, RefusesPackagesSignedWithAnotherKeyOrWithAnAlteredComment) {
  ReleaseServer server;
  const std::string package = package_bytes(10'000);
  testing::TestSigner stranger;
  std::string comment_altered = server.signer.sign(package);
  comment_altered.replace(comment_altered.find("timestamp:") + 10, 1, "2");

  // The stranger is recognised by its key id; once it borrows the signer's id, only the signature
  // itself can fail. The pairs share one type, string and C string, as the braced list requires.
  for (auto [signature, reason] : {std::pair{stranger.sign(package), "signed with another key"},
                                   std::pair{stranger.with_key_id_of(server.signer).sign(package), "does not verify"},
                                   std::pair{comment_altered, "trusted comment"}}) {
    server.publish("0.54.0", package, signature);
    Seen seen;
    auto downloaded = download(server, seen);
    ASSERT_FALSE(downloaded);
    EXPECT_NE(downloaded.error().find(reason), std::string::npos) << downloaded.error();
  }
}

TEST(PackageDownload, ABuildWithAnUnusableKeyFetchesNothing) {
  ReleaseServer server;
  server.publish("0.54.0", "package");
  auto release = check_for_update(server.config());
  ASSERT_TRUE(release && *release);
  auto config = server.config();
  // Changed only after the check, which therefore ran with the good key and left a valid release
  // to fetch.
  config.pubkey = "bm90IGEga2V5";
  Seen seen;
  auto downloaded = download_verified_package(**release, config, seen.observer());
  ASSERT_FALSE(downloaded);
  EXPECT_NE(downloaded.error().find("release key is unusable"), std::string::npos);
  // Zero requests show that the key is examined before the network is used.
  EXPECT_EQ(server.http.hits("/package.tar.gz"), 0);
}

TEST(PackageDownload, StopsWhenCancelled) {
  ReleaseServer server;
  const std::string package = package_bytes(200'000);
  server.publish("0.54.0", package);
  // Sent whole, 200 pieces with 50 ms between them would take about ten seconds, which leaves
  // ample time to cancel midway.
  server.http.route("/package.tar.gz", {.body = package, .piece = 1000, .pause = milliseconds(50)});
  auto release = check_for_update(server.config());
  ASSERT_TRUE(release && *release);
  std::atomic<bool> cancel{false};
  auto config = server.config();
  // The configuration keeps only a pointer, so the flag has to live until the download has
  // returned.
  config.fetch.cancel = &cancel;
  Seen seen;
  auto observer = seen.observer();
  // Replaces the callback of `Seen`, so the first block to arrive raises the flag from within the
  // download.
  observer.received = [&](std::uint64_t) { cancel = true; };
  auto downloaded = download_verified_package(**release, config, observer);
  ASSERT_FALSE(downloaded);
  EXPECT_NE(downloaded.error().find("cancelled"), std::string::npos) << downloaded.error();
}

}  // namespace
}  // namespace veldrane::update
