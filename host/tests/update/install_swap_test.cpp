/*
 * Checks replacing a tarball install with a new release, finding out who updates a running copy,
 * and parsing the install record. The swap tests build a package in memory, write it to a file and
 * pass its descriptor to install_over along with steps that can be told to fail. They then look at
 * the install folder and at its neighbours, since a refused update must leave the old program in
 * place and no staging folder behind. The location tests build small install trees and ask about
 * the program path inside them.
 */
#include "update/install_swap.hpp"

#include "../rpc/temp_dir.hpp"
#include "minisign_tool.hpp"
#include "test_tarball.hpp"
#include "platform/file_descriptor.hpp"
#include "update/install_record.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>

#include <set>

namespace veldrane::update {
namespace {

namespace fs = std::filesystem;
using rpc::testing::TempDir;
using testing::make_tarball;
using testing::read_file;
using testing::release_entries;
using testing::TarEntry;
using testing::write_file;

// The real steps, except the one a case makes fail.
class FailingSteps : public InstallSteps {
 public:
  // Names of the steps to refuse: "staging", "unpack", "exchange", "remove", or "rename" followed
  // by the number of the call.
  std::set<std::string> failing;
  // Simulates a file system that cannot swap two folders in one step, which sends install_over to
  // its fallback of separate renames. It takes precedence over a failing "exchange".
  bool exchange_unsupported = false;
  // Counts refused calls too, starting at 1. In the fallback, call 1 moves the old install aside,
  // call 2 moves the new one in and call 3 puts the old one back.
  int renames = 0;

  Result<fs::path> make_staging_folder(const fs::path& parent, const std::string& prefix) override {
    if (failing.count("staging")) return Result<fs::path>::failure("staging refused");
    return InstallSteps::make_staging_folder(parent, prefix);
  }
  Status unpack(int fd, const fs::path& into) override {
    if (failing.count("unpack")) {
      write_file(into / "half-unpacked", "x");  // as a disk that fills up midway would leave it
      return failed("unpack refused");
    }
    return InstallSteps::unpack(fd, into);
  }
  // The two failures differ in the unsupported flag. When it is true the caller may go on with
  // renames, and when it is false the error is final.
  Status exchange(const fs::path& a, const fs::path& b, bool& unsupported) override {
    if (exchange_unsupported) {
      unsupported = true;
      return failed("exchange unsupported");
    }
    if (failing.count("exchange")) {
      unsupported = false;
      return failed("exchange refused");
    }
    return InstallSteps::exchange(a, b, unsupported);
  }
  Status rename(const fs::path& from, const fs::path& to) override {
    ++renames;
    if (failing.count("rename" + std::to_string(renames))) return failed("rename " + std::to_string(renames) + " refused");
    return InstallSteps::rename(from, to);
  }
  Status remove_all(const fs::path& path) override {
    if (failing.count("remove")) return failed("remove refused");
    return InstallSteps::remove_all(path);
  }
};

// Bytes that do not compress, so a cut archive really misses data.
std::string noise(std::size_t size) {
  std::string bytes(size, '\0');
  std::uint32_t state = 12345;
  for (auto& b : bytes) {
    // A linear congruential step that wraps modulo 2^32. The fixed start value gives the same
    // bytes on each run. The top 8 bits are used because the low bits of such a generator repeat
    // after short periods.
    state = state * 1664525u + 1013904223u;
    b = static_cast<char>(state >> 24);
  }
  return bytes;
}

class InstallOver : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = dir_.folder("apps/veldrane");
    write_file(root_ / "install.json",
               R"({"product": "Veldrane", "version": "0.53.0", "platform": "linux-x86_64", "kind": "tarball"})");
    write_file(root_ / "bin/veldrane", "old program");
    fs::permissions(root_ / "bin/veldrane", fs::perms(0755));
    // A file that is in no package, which shows whether the folder was replaced as a whole or
    // merely written over.
    write_file(root_ / "settings-the-user-left-here", "kept only by the old copy");
  }

  Status install(const std::string& tarball, InstallSteps& steps) {
    // Lies outside the folder that beside_install lists, so the package itself does not count as a
    // leftover.
    const fs::path file = dir_.path() / "package.tar.gz";
    write_file(file, tarball);
    // Stays in scope until install_over returns, because the call receives just the descriptor
    // number.
    platform::FileDescriptor fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
    return install_over(fd.get(), root_, {"0.54.0", "linux-x86_64"}, steps);
  }

  // Names everything in the parent folder of the install. A result of just "veldrane" means that
  // no staging folder and no old copy remains there.
  std::set<std::string> beside_install() const {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(root_.parent_path())) names.insert(entry.path().filename());
    return names;
  }

  // Looks at the program and at the version in its record, so a mix of old and new files would
  // show.
  void expect_old_install_intact() {
    EXPECT_EQ(read_file(root_ / "bin/veldrane"), "old program");
    EXPECT_NE(read_file(root_ / "install.json").find("0.53.0"), std::string::npos);
  }

  TempDir dir_;
  fs::path root_;
};

TEST_F(InstallOver, ReplacesTheInstallAndLeavesNothingBehind) {
  for (bool exchange_unsupported : {false, true}) {
    SCOPED_TRACE(exchange_unsupported ? "two renames" : "one exchange");
    // The first pass ends by deleting root_, so the second needs the old install built again. On
    // the first pass this merely repeats what the framework has already done.
    SetUp();
    FailingSteps steps;
    steps.exchange_unsupported = exchange_unsupported;
    auto installed = install(make_tarball(release_entries("0.54.0")), steps);
    ASSERT_TRUE(installed) << installed.error();
    EXPECT_EQ(read_file(root_ / "bin/veldrane"), "new program");
    // Packages carry file modes, and the program must still be executable after unpacking.
    EXPECT_TRUE(fs::status(root_ / "bin/veldrane").permissions() == fs::perms(0755));
    EXPECT_EQ(read_file(root_ / "bin/dist/cli/index.js"), "// the agent\n");
    EXPECT_FALSE(fs::exists(root_ / "settings-the-user-left-here"));
    EXPECT_EQ(beside_install(), std::set<std::string>{"veldrane"});
    fs::remove_all(root_);
  }
}

TEST_F(InstallOver, AFailureAtAnyStepLeavesTheOldInstallWorking) {
  struct Case {
    const char* name;
    std::set<std::string> failing;
    bool exchange_unsupported;
    const char* reason;
  };
  // The first three rows never reach the renames. The exchange row also shows that a refused
  // exchange is not retried with renames. In the last row the second rename fails and the third,
  // which is allowed, restores the old install.
  const Case cases[] = {
      {"staging folder", {"staging"}, false, "staging refused"},
      {"unpacking", {"unpack"}, false, "unpack refused"},
      {"the exchange", {"exchange"}, false, "exchange refused"},
      {"moving the old install aside", {"rename1"}, true, "rename 1 refused"},
      {"moving the new install in (rolled back)", {"rename2"}, true, "rename 2 refused"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FailingSteps steps;
    steps.failing = c.failing;
    steps.exchange_unsupported = c.exchange_unsupported;
    auto installed = install(make_tarball(release_entries("0.54.0")), steps);
    ASSERT_FALSE(installed);
    EXPECT_NE(installed.error().find(c.reason), std::string::npos) << installed.error();
    expect_old_install_intact();
    EXPECT_EQ(beside_install(), std::set<std::string>{"veldrane"});
  }
}

TEST_F(InstallOver, WhenPuttingTheOldInstallBackFailsTooItSaysWhereItIs) {
  FailingSteps steps;
  // The new install cannot move in and the old one cannot move back, so nothing is left at root_
  // and the error text is the user's one pointer to the old copy.
  steps.failing = {"rename2", "rename3"};
  steps.exchange_unsupported = true;
  auto installed = install(make_tarball(release_entries("0.54.0")), steps);
  ASSERT_FALSE(installed);
  // Skips the 8 characters of "kept at " and takes the rest of the message as the path, so the
  // message has to end with it.
  const auto kept_at = installed.error().substr(installed.error().find("kept at ") + 8);
  EXPECT_EQ(read_file(fs::path(kept_at) / "bin/veldrane"), "old program") << installed.error();
  // The old copy sits one level down, inside a folder that is a neighbour of the install.
  EXPECT_EQ(fs::path(kept_at).parent_path().parent_path(), root_.parent_path());
}

TEST_F(InstallOver, AnOldCopyThatCannotBeRemovedDoesNotFailTheUpdate) {
  FailingSteps steps;
  // The new install is already in place when the old copy is to be removed, so a refusal at that
  // point costs disk space but not the update.
  steps.failing = {"remove"};
  ASSERT_TRUE(install(make_tarball(release_entries("0.54.0")), steps));
  EXPECT_EQ(read_file(root_ / "bin/veldrane"), "new program");
}

TEST_F(InstallOver, RefusesPackagesThatAreNotAnInstallOfTheOfferedRelease) {
  // Appends the extra entries after the regular ones. Order matters where a name occurs twice: the
  // later bin/veldrane with mode 0644 replaces the executable one.
  auto with = [](std::vector<TarEntry> entries, std::vector<TarEntry> more) {
    entries.insert(entries.end(), more.begin(), more.end());
    return make_tarball(entries);
  };
  auto without_program = [] {
    auto entries = release_entries("0.54.0");
    // Index 3 must be the program's entry in the list from release_entries, so a change to that
    // order has to be followed here.
    entries.erase(entries.begin() + 3);
    return make_tarball(entries);
  };
  const std::string top = "veldrane-0.54.0-linux-x86_64/";
  struct Case {
    const char* name;
    std::string tarball;
    const char* reason;
  };
  // Each row departs from a good package in one respect, and the reason is a fragment that the
  // error must contain. This way a package refused for some other cause does not pass the test.
  const Case cases[] = {
      {"an older version", make_tarball(release_entries("0.52.0")), "holds version 0.52.0"},
      {"another platform", make_tarball(release_entries("0.54.0", "p", "linux-aarch64")), "is for linux-aarch64"},
      {"a package manager's install", make_tarball(release_entries("0.54.0", "p", "linux-x86_64", "deb")),
       "not a tarball install"},
      {"no program", without_program(), "no program"},
      {"a program that cannot run", with(release_entries("0.54.0"), {{top + "bin/veldrane", "p", 0644}}),
       "no program"},
      {"no install.json", make_tarball({{top + "bin/veldrane", "p", 0755}}), "no install.json"},
      {"two top folders", with(release_entries("0.54.0"), {{"other/", "", 0755, TarEntry::Folder}}),
       "exactly one folder"},
      {"a path out of its folder", with(release_entries("0.54.0"), {{top + "../../escaped", "x"}}),
       "outside its folder"},
      {"an absolute path", with(release_entries("0.54.0"), {{"/tmp/veldrane-escaped", "x"}}), "outside its folder"},
      {"a symbolic link", with(release_entries("0.54.0"), {{top + "link", "/etc", 0777, TarEntry::Symlink}}),
       "neither a file nor a folder"},
      {"a hard link", with(release_entries("0.54.0"), {{top + "hard", top + "install.json", 0644, TarEntry::Hardlink}}),
       "neither a file nor a folder"},
      {"not an archive", std::string(4096, 'z'), "not a readable tar archive"},
      {"an empty archive", make_tarball({}), "empty"},
      {"a cut-off archive", [] {
         const auto whole = make_tarball(release_entries("0.54.0", noise(200'000)));
         // The noise makes up nearly all of the compressed size, so a cut at two thirds falls
         // inside the program's data and not in the padding at the end.
         return whole.substr(0, whole.size() * 2 / 3);
       }(), "damaged"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FailingSteps steps;
    auto installed = install(c.tarball, steps);
    ASSERT_FALSE(installed);
    EXPECT_NE(installed.error().find(c.reason), std::string::npos) << installed.error();
    expect_old_install_intact();
    EXPECT_EQ(beside_install(), std::set<std::string>{"veldrane"});
    // An error alone would not prove that nothing was written outside the staging folder, so the
    // places the entries aim at are checked as well.
    EXPECT_FALSE(fs::exists(dir_.path() / "escaped"));
    EXPECT_FALSE(fs::exists("/tmp/veldrane-escaped"));
  }
}

TEST(LocateInstall, TellsWhoUpdatesTheRunningCopy) {
  TempDir dir;
  // Builds a minimal install of the given kind and returns the path of its program, which is what
  // locate_install starts from. The install root lies two levels above it.
  auto install_at = [&](const std::string& folder, const std::string& kind) {
    write_file(dir.path() / folder / "install.json",
               R"({"product": "Veldrane", "version": "0.53.0", "platform": "linux-x86_64", "kind": ")" + kind + "\"}");
    write_file(dir.path() / folder / "bin/veldrane", "p");
    return dir.path() / folder / "bin/veldrane";
  };
  auto tarball = locate_install(install_at("home/apps/veldrane", "tarball"));
  EXPECT_EQ(tarball.mode, InstallMode::Self);
  EXPECT_EQ(tarball.root, dir.path() / "home/apps/veldrane");
  // This folder is as writable as the first one, so it is the recorded kind that hands the update
  // to the system.
  EXPECT_EQ(locate_install(install_at("usr/lib/veldrane", "deb")).mode, InstallMode::System);

  write_file(dir.path() / "build/bin/veldrane", "p");
  EXPECT_EQ(locate_install(dir.path() / "build/bin/veldrane").mode, InstallMode::None);
  write_file(dir.path() / "odd/install.json", "{}");
  write_file(dir.path() / "odd/bin/veldrane", "p");
  // A record that does not parse counts the same as having none.
  EXPECT_EQ(locate_install(dir.path() / "odd/bin/veldrane").mode, InstallMode::None);
  EXPECT_EQ(locate_install(dir.path() / "home/apps/veldrane/veldrane").mode, InstallMode::None);  // not under bin/
}

TEST(LocateInstall, AnInstallTheUserCannotWriteIsLeftToWhoeverInstalledIt) {
  if (::geteuid() == 0) {
    // Root may write anything, so permissions cannot show it here; a writable
    // copy the package manager installed is covered by the kind above.
    GTEST_SKIP() << "permissions do not bind root";
  }
  TempDir dir;
  write_file(dir.path() / "locked/veldrane/install.json",
             R"({"product": "Veldrane", "version": "0.53.0", "platform": "linux-x86_64", "kind": "tarball"})");
  write_file(dir.path() / "locked/veldrane/bin/veldrane", "p");
  // Locks the parent and not the install folder itself, because swapping folders means creating
  // and renaming entries in the parent.
  fs::permissions(dir.path() / "locked", fs::perms(0555));
  EXPECT_EQ(locate_install(dir.path() / "locked/veldrane/bin/veldrane").mode, InstallMode::System);
  // Deleting what is inside needs write permission again. The check above is an EXPECT, so this
  // line runs even when it fails.
  fs::permissions(dir.path() / "locked", fs::perms(0755));
}

TEST(InstallRecord, ParsesTheRecordAndRefusesOthers) {
  auto record = parse_install_record(
      R"({"product": "Veldrane", "version": "0.54.0", "platform": "linux-x86_64", "kind": "deb", "extra": 1})");
  ASSERT_TRUE(record) << record.error();
  EXPECT_EQ(record->version, "0.54.0");
  EXPECT_EQ(record->platform, "linux-x86_64");
  EXPECT_EQ(record->kind, "deb");
  for (const char* bad : {"", "[]", "{}", R"({"version": "0.54.0", "platform": "linux-x86_64"})",
                          R"({"version": 54, "platform": "linux-x86_64", "kind": "deb"})",
                          R"({"version": "", "platform": "linux-x86_64", "kind": "deb"})"}) {
    EXPECT_FALSE(parse_install_record(bad)) << bad;
  }
}

}  // namespace
}  // namespace veldrane::update
