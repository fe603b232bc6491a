/*
 * Drives the updater from check to installed files, against a local release server and a throwaway
 * install folder. Operations are started on the test thread, their replies come back as tasks
 * posted to the main loop, and the loop runs those tasks only while a test waits in run_until.
 * Progress takes another way, through the event sink. Tests judge the outcome by the reply, the
 * recorded events and what is on disk.
 */
#include "update/updater.hpp"

#include "../rpc/recording_sink.hpp"
#include "../rpc/temp_dir.hpp"
#include "minisign_tool.hpp"
#include "release_server.hpp"
#include "test_main_loop.hpp"
#include "test_tarball.hpp"

#include <gtest/gtest.h>

#include <set>

namespace veldrane::update {
namespace {

namespace fs = std::filesystem;
using rpc::testing::RecordingSink;
using rpc::testing::TempDir;
using testing::Answer;
using testing::MainLoop;
using std::chrono::milliseconds;
using testing::make_tarball;
using testing::read_file;
using testing::release_entries;
using testing::ReleaseServer;
using testing::write_file;

// Each test gets a fresh fixture, with its own install, server, signing key and loop.
class UpdaterFlow : public ::testing::Test {
 protected:
  void SetUp() override {
    // The install sits one level down in apps, so that beside_install lists a folder holding
    // nothing else at the start.
    root_ = dir_.folder("apps/veldrane");
    write_file(root_ / "install.json",
               R"({"product": "Veldrane", "version": "0.53.0", "platform": "linux-x86_64", "kind": "tarball"})");
    write_file(root_ / "bin/veldrane", "old program");
    fs::permissions(root_ / "bin/veldrane", fs::perms(0755));
    package_ = make_tarball(release_entries("0.54.0"));
  }

  // The posting function keeps a pointer to loop_, so the updater must be gone before the fixture
  // is. Tests ensure this by holding it in a local variable.
  std::unique_ptr<Updater> updater(InstallMode mode = InstallMode::Self) {
    return std::make_unique<Updater>(server_.config(), InstallSite{mode, root_}, events_, loop_.poster());
  }

  // Starts one operation and runs the loop until its reply arrives. While waiting it also runs
  // tasks posted by other operations still under way. If the deadline passes, the failure is
  // recorded and the returned answer is not ok and reads "no answer".
  Answer call(Updater& updater, void (Updater::*operation)(shell::Reply)) {
    Answer answer;
    (updater.*operation)(answer.reply());
    EXPECT_TRUE(loop_.run_until([&] { return answer.result.has_value(); }));
    return answer;
  }

  // Lists the install's parent folder, so that anything an update leaves next to the install shows
  // up by name.
  std::set<std::string> beside_install() const {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(root_.parent_path())) names.insert(entry.path().filename());
    return names;
  }

  TempDir dir_;
  fs::path root_;
  std::string package_;
  ReleaseServer server_;
  RecordingSink events_;
  MainLoop loop_;
};

TEST_F(UpdaterFlow, ChecksDownloadsWithProgressAndInstallsOverThisCopy) {
  server_.publish("0.54.0", package_);
  auto u = updater();
  auto checked = call(*u, &Updater::check);
  ASSERT_TRUE(checked.ok()) << checked.error();
  EXPECT_EQ(checked.result->value.dump(),
            R"({"version":"0.54.0","currentVersion":"0.53.0","date":"2025-03-01T10:00:00Z","body":"notes of 0.54.0","install":"self"})");

  auto installed = call(*u, &Updater::download_and_install);
  ASSERT_TRUE(installed.ok()) << installed.error();
  EXPECT_EQ(read_file(root_ / "bin/veldrane"), "new program");
  EXPECT_EQ(beside_install(), std::set<std::string>{"veldrane"});

  const auto progress = events_.payloads_of(kProgressEvent);
  // At least three events: Started, one or more Progress, and Finished.
  ASSERT_GE(progress.size(), 3u);
  EXPECT_EQ(progress.front().dump(), R"({"event":"Started","data":{"contentLength":)" +
                                         std::to_string(package_.size()) + "}}");
  EXPECT_EQ(progress.back().dump(), R"({"event":"Finished"})");
  std::uint64_t received = 0;
  // Skips the first and last events, which are not chunks. The chunk lengths are increments rather
  // than running totals, so their sum must equal the package size.
  for (std::size_t i = 1; i + 1 < progress.size(); ++i) {
    EXPECT_EQ(progress[i]["event"], "Progress");
    received += progress[i]["data"]["chunkLength"].get<std::uint64_t>();
  }
  EXPECT_EQ(received, package_.size());
}

TEST_F(UpdaterFlow, DownloadsAndInstallsAsTwoSteps) {
  server_.publish("0.54.0", package_);
  auto u = updater();
  // Each step refuses to run before the one it depends on: install needs a download, and download
  // needs a check.
  EXPECT_EQ(call(*u, &Updater::install).error(), "there is no downloaded update to install: download it first");
  EXPECT_EQ(call(*u, &Updater::download).error(), "there is no update to download: check for one first");
  ASSERT_TRUE(call(*u, &Updater::check).ok());
  ASSERT_TRUE(call(*u, &Updater::download).ok());
  // Downloading alone must leave the installed program as it was.
  EXPECT_EQ(read_file(root_ / "bin/veldrane"), "old program");
  ASSERT_TRUE(call(*u, &Updater::install).ok());
  EXPECT_EQ(read_file(root_ / "bin/veldrane"), "new program");
  // The package is used up.
  EXPECT_FALSE(call(*u, &Updater::install).ok());
}

TEST_F(UpdaterFlow, NoNewerReleaseAnswersNull) {
  // Offers the version already running, which is not newer. The check still succeeds, with a null
  // value, and leaves nothing to install.
  server_.publish("0.53.0", package_);
  auto u = updater();
  auto checked = call(*u, &Updater::check);
  ASSERT_TRUE(checked.ok()) << checked.error();
  EXPECT_TRUE(checked.result->value.is_null());
  EXPECT_EQ(call(*u, &Updater::download_and_install).error(), "there is no update to install: check for one first");
}

TEST_F(UpdaterFlow, ARefusedPackageLeavesThisCopyAsItWas) {
  std::string altered = package_;
  // Flips a single bit in the middle, so the size stays the same and only the content differs from
  // what was signed.
  altered[altered.size() / 2] ^= 0x20;
  server_.publish("0.54.0", package_);
  // Replaces the package but not the manifest, which still carries the signature of the unaltered
  // bytes. This must follow publish, which sets both routes.
  server_.http.route("/package.tar.gz", {.body = altered});
  auto u = updater();
  ASSERT_TRUE(call(*u, &Updater::check).ok());
  auto installed = call(*u, &Updater::download_and_install);
  ASSERT_FALSE(installed.ok());
  EXPECT_NE(installed.error().find("does not verify"), std::string::npos) << installed.error();
  EXPECT_EQ(read_file(root_ / "bin/veldrane"), "old program");
  EXPECT_EQ(beside_install(), std::set<std::string>{"veldrane"});

  // Pressing Install again tries again, with the same outcome.
  EXPECT_NE(call(*u, &Updater::download_and_install).error().find("does not verify"), std::string::npos);
}

TEST_F(UpdaterFlow, CopiesItCannotReplaceAreNotTouched) {
  server_.publish("0.54.0", package_);
  for (auto [mode, name, reason] : {std::tuple{InstallMode::System, "system", "installed by the system package manager"},
                                    std::tuple{InstallMode::None, "none", "runs from its build folder"}}) {
    SCOPED_TRACE(name);
    auto u = updater(mode);
    // Checking works in these modes too, and its answer names the mode. As an update has been
    // found by then, the refusals below come from the mode and not from a missing check.
    auto checked = call(*u, &Updater::check);
    ASSERT_TRUE(checked.ok());
    EXPECT_EQ(checked.result->value["install"], name);
    for (auto operation : {&Updater::download_and_install, &Updater::download, &Updater::install}) {
      auto refused = call(*u, operation);
      ASSERT_FALSE(refused.ok());
      EXPECT_NE(refused.error().find(reason), std::string::npos) << refused.error();
    }
  }
  // No request for the package shows that the refusal comes before any download.
  EXPECT_EQ(server_.http.hits("/package.tar.gz"), 0);
  EXPECT_EQ(read_file(root_ / "bin/veldrane"), "old program");
}

TEST_F(UpdaterFlow, OneInstallationAtATime) {
  server_.publish("0.54.0", package_);
  // Small pieces with pauses stretch the download, so the first installation is still busy when
  // the second is asked for.
  server_.http.route("/package.tar.gz", {.body = package_, .piece = 512, .pause = milliseconds(20)});
  auto u = updater();
  ASSERT_TRUE(call(*u, &Updater::check).ok());
  Answer first;
  // Started without call, which would wait for the end. The reply writes into first by address, so
  // first must live until the answer has arrived.
  u->download_and_install(first.reply());
  auto second = call(*u, &Updater::download_and_install);
  EXPECT_EQ(second.error(), "an update is already being downloaded or installed");
  // A check may still run meanwhile (the About box's).
  EXPECT_TRUE(call(*u, &Updater::check).ok());
  ASSERT_TRUE(loop_.run_until([&] { return first.result.has_value(); }));
  EXPECT_TRUE(first.ok()) << first.error();
}

TEST_F(UpdaterFlow, ClosingDuringADownloadStopsIt) {
  // Served whole, this would take minutes: far beyond the test's time limit.
  server_.publish("0.54.0", package_);
  // 600 pieces with a 200 ms pause after each come to 120 seconds. The body stays under the
  // configured limit of 1 MiB and the pauses under the one-second stall limit, so neither ends the
  // download first.
  server_.http.route("/package.tar.gz", {.body = std::string(600'000, 'p'), .piece = 1000, .pause = milliseconds(200)});
  auto u = updater();
  ASSERT_TRUE(call(*u, &Updater::check).ok());
  Answer pending;
  u->download_and_install(pending.reply());
  // Waits for a progress event, so that the updater is destroyed in the middle of a download and
  // not before it.
  ASSERT_TRUE(events_.wait_for_count(kProgressEvent, 1));
  u.reset();
  // The reply must still arrive once the updater is gone. It can, because the loop and pending
  // both outlive the updater.
  ASSERT_TRUE(loop_.run_until([&] { return pending.result.has_value(); }));
  EXPECT_NE(pending.error().find("cancelled"), std::string::npos) << pending.error();
  EXPECT_EQ(read_file(root_ / "bin/veldrane"), "old program");
}

}  // namespace
}  // namespace veldrane::update
