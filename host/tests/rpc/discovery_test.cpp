/*
 * Runs agent discovery against real files in a temporary folder and checks the launch plan or the
 * exact error text. The fixture's discover() reads env afresh on each call, so a test sets up
 * files, PATH and override, asks, changes something and asks again. Together the cases pin the
 * order of choice: the override, then a packaged runtime with its script, then a script combined
 * with a node from the PATH. Lines logged on the way are collected in log, and the last test calls
 * agent_working_dir directly.
 */
#include "rpc/discovery.hpp"

#include "temp_dir.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace veldrane::rpc {
namespace {

namespace fs = std::filesystem;
using Strings = std::vector<std::string>;

// Starts with a line feed because it is appended straight after the full stop that closes the
// first sentence of the error.
const std::string kInstallLine = "\nInstall Node 22 from nodejs.org and reopen Veldrane.";

// A host with nothing set up: no override, no packaged runtime, empty PATH, started
// in a temporary folder. Each test adds what its case needs.
class Discovery : public ::testing::Test {
 protected:
  Discovery() {
    // The pair is the folder and an error text. Here the folder is known and the text empty;
    // NoCurrentFolder uses the opposite pair.
    env.current_dir = {root.path(), {}};
    // Copies each line, so the collected text does not depend on how long the view stays valid.
    // The callback points at this fixture and must not be called after it is gone.
    env.log = [this](std::string_view line) { log.emplace_back(line); };
  }

  DiscoveryResult discover() { return discover_agent(env); }

  // Replaces the whole PATH instead of adding to it. Folders a and b give "a:b", and an empty list
  // gives an empty PATH.
  void use_path(const std::vector<fs::path>& folders) {
    env.search_path.clear();
    for (const auto& folder : folders) env.search_path += (env.search_path.empty() ? "" : ":") + folder.string();
  }

  // An empty relative path puts the script directly under the root, and "x" puts it at
  // x/dist/cli/index.js. Ten bytes are enough, since the size thresholds in these tests concern
  // the runtime, not the script.
  void build_agent_at(const fs::path& relative) { root.file(relative / "dist/cli/index.js", 10); }

  testing::TempDir root;
  DiscoveryEnv env;
  Strings log;
};

TEST_F(Discovery, OverrideOfOnlyWhiteSpaceIsAnError) {
  // The last value is a tab, the ideographic space U+3000 and a line feed, so trimming has to know
  // Unicode white space. A variable set to nothing is an error as well, not the same as an unset
  // one.
  for (const char* value : {"  ", "", "\t\xE3\x80\x80\n"}) {
    env.override_value = value;
    auto result = discover();
    EXPECT_FALSE(result.plan);
    EXPECT_EQ(result.error, "VELDRANE_CLI is empty");
  }
}

TEST_F(Discovery, OverridePiecesAreUsedAsTheyAreWithNothingAdded) {
  // Runs of spaces and tabs separate the pieces, and those at the ends vanish, which leaves three.
  // The first becomes the program, the others its arguments; "desktop" is there only because the
  // override spells it out.
  env.override_value = " /opt/node/bin/node \t/src/agent/dist/cli/index.js  desktop ";
  auto result = discover();
  ASSERT_TRUE(result.plan) << result.error;
  EXPECT_EQ(result.plan->program, "/opt/node/bin/node");
  EXPECT_EQ(result.plan->arguments, (Strings{"/src/agent/dist/cli/index.js", "desktop"}));
  EXPECT_EQ(result.plan->working_dir, root.path().string());
  EXPECT_TRUE(log.empty());
}

TEST_F(Discovery, OverrideThatIsNotUtf8CountsAsUnset) {
  // The byte 0xFF never occurs in UTF-8. The search goes on as if there were no override, and
  // since script and node are both absent here, the error shows that the script is looked for
  // first.
  env.override_value = "node \xFF";
  auto result = discover();
  ASSERT_FALSE(result.plan);
  EXPECT_EQ(result.error, "dist/cli/index.js not found — run `npm run build` at repo root");
}

TEST_F(Discovery, PackagedRuntimeMustBeLargerThanOneMillionBytes) {
  const fs::path app = root.folder("app");
  root.file("app/dist/cli/index.js", 10);
  env.executable_dir = app;
  build_agent_at("");
  root.file("path/node", 200'000, true);
  use_path({root.path() / "path"});

  // Exactly 1,000,000 bytes is still refused and one byte more is accepted, so the comparison is
  // strictly greater. A refused runtime is no error; the search moves on to the PATH.
  root.file("app/node", 1'000'000, true);
  auto placeholder = discover();
  ASSERT_TRUE(placeholder.plan) << placeholder.error;
  EXPECT_EQ(placeholder.plan->program, (root.path() / "path/node").string()) << "fell through to the PATH";

  root.file("app/node", 1'000'001, true);
  auto packaged = discover();
  ASSERT_TRUE(packaged.plan) << packaged.error;
  EXPECT_EQ(packaged.plan->program, (app / "node").string());
  EXPECT_EQ(packaged.plan->arguments, (Strings{(app / "dist/cli/index.js").string(), "desktop"}));
  // The single line comes from the first discover(); the packaged pick added none.
  EXPECT_EQ(log.size(), 1u) << "only the PATH pick is logged";
}

TEST_F(Discovery, PackagedAgentWithoutRuntimeRunsOnTheNodeOfThePath) {
  // The Linux packages: the agent ships beside the program, Node comes from the system.
  const fs::path app = root.folder("opt/My Apps/veldrane/bin");
  // The space in "My Apps" matters: the script path must arrive as one argument and not be split
  // as an override would be.
  root.file("opt/My Apps/veldrane/bin/dist/cli/index.js", 10);
  env.executable_dir = app;
  build_agent_at("");  // a checkout's agent must not win over the packaged one
  const fs::path node = root.file("usr/bin/node", 200'000, true);
  use_path({node.parent_path()});
  auto result = discover();
  ASSERT_TRUE(result.plan) << result.error;
  EXPECT_EQ(result.plan->program, node.string());
  EXPECT_EQ(result.plan->arguments, (Strings{(app / "dist/cli/index.js").string(), "desktop"}));

  // With the PATH emptied the packaged script is still found, so the error is now about node.
  // Nothing matched, hence no "Skipped:" part.
  use_path({});
  EXPECT_EQ(discover().error, "node not found in PATH or only stub binaries present." + kInstallLine);
}

TEST_F(Discovery, PackagedRuntimeWithoutScriptFallsThrough) {
  env.executable_dir = root.folder("app");
  // The runtime is large enough, but without a script beside it it is not used. The current folder
  // has no script either, so the search ends with the script error.
  root.file("app/node", 5'000'000, true);
  auto result = discover();
  EXPECT_EQ(result.error, "dist/cli/index.js not found — run `npm run build` at repo root");
}

TEST_F(Discovery, StoreStubFolderFirstThenRealRuntime) {
  build_agent_at("");
  // At 300,000 bytes this file passes the size threshold, so only its folder name can be the
  // reason for passing it over.
  const fs::path stub = root.file("Users/me/AppData/Local/Microsoft/WindowsApps/node", 300'000, true);
  const fs::path real = root.file("opt/node/bin/node", 150'000, true);
  use_path({stub.parent_path(), real.parent_path()});

  auto result = discover();
  ASSERT_TRUE(result.plan) << result.error;
  EXPECT_EQ(result.plan->program, real.string());
  EXPECT_EQ(result.plan->arguments, (Strings{(root.path() / "dist/cli/index.js").string(), "desktop"}));
  // Only the chosen runtime is logged, with its own line feed; the stub skipped before it leaves
  // no line.
  EXPECT_EQ(log, Strings{"[veldrane] resolved node: " + real.string() + "\n"});
}

TEST_F(Discovery, OnlyAnEmptyStoreStubGivesTheFullErrorText) {
  build_agent_at("");
  const fs::path stub = root.file("WindowsApps/node", 0, true);
  use_path({stub.parent_path()});

  auto result = discover();
  ASSERT_FALSE(result.plan);
  EXPECT_EQ(result.error, "node not found in PATH or only stub binaries present. Skipped: " + stub.string() +
                              " (0 bytes, MS Store shim)." + kInstallLine);
  EXPECT_TRUE(log.empty());
}

TEST_F(Discovery, NoRuntimeAtAllGivesTheTextWithoutSkippedPart) {
  build_agent_at("");
  // The folder exists but holds no node, so there is no rejected match to list.
  use_path({root.folder("empty")});
  EXPECT_EQ(discover().error, "node not found in PATH or only stub binaries present." + kInstallLine);
}

TEST_F(Discovery, RuntimeSizeThresholdIsOneHundredThousandBytes) {
  build_agent_at("");
  // 99,999 bytes is refused and 100,000 accepted, so here the limit itself is enough, unlike the
  // packaged runtime's limit, which must be exceeded.
  const fs::path small = root.file("small/node", 99'999, true);
  const fs::path enough = root.file("enough/node", 100'000, true);

  use_path({small.parent_path()});
  EXPECT_EQ(discover().error, "node not found in PATH or only stub binaries present. Skipped: " + small.string() +
                                  " (99999 bytes)." + kInstallLine);

  use_path({small.parent_path(), enough.parent_path()});
  auto result = discover();
  ASSERT_TRUE(result.plan) << result.error;
  EXPECT_EQ(result.plan->program, enough.string());
}

TEST_F(Discovery, NodeExeIsPreferredOverNodeWhateverThePathOrder) {
  build_agent_at("");
  // The name is the outer loop of the search and the folder the inner one: node.exe is looked for
  // in both folders before plain node is tried, so the second folder wins.
  root.file("first/node", 200'000, true);
  const fs::path exe = root.file("second/node.exe", 200'000, true);
  use_path({root.path() / "first", root.path() / "second"});
  EXPECT_EQ(discover().plan->program, exe.string());
}

TEST_F(Discovery, SkippedEntriesListEveryRejectedMatchInSearchOrder) {
  build_agent_at("");
  const fs::path a = root.file("a/node.exe", 10, true);
  const fs::path b = root.file("WindowsApps/node", 500'000, true);
  root.file("c/node", 500'000, false);  // not executable: not a match at all
  // WindowsApps comes first in the PATH, yet a/node.exe is listed first, because the name node.exe
  // is searched through all folders before node.
  use_path({root.path() / "WindowsApps", root.path() / "a", root.path() / "c"});
  EXPECT_EQ(discover().error, "node not found in PATH or only stub binaries present. Skipped: " + a.string() +
                                  " (10 bytes); " + b.string() + " (500000 bytes, MS Store shim)." + kInstallLine);
}

TEST_F(Discovery, StartedTwoLevelsBelowTheProjectRoot) {
  build_agent_at("");
  // package.json and src/cli together mark the project root. The working folder is found by
  // climbing from packages/desktop through packages to the folder that has both.
  root.file("package.json", 2);
  root.folder("src/cli");
  const fs::path started = root.folder("packages/desktop");
  env.current_dir = {started, {}};
  root.file("bin/node", 200'000, true);
  use_path({root.path() / "bin"});

  auto result = discover();
  ASSERT_TRUE(result.plan) << result.error;
  // The first candidate, joined without normalising the ".." steps.
  EXPECT_EQ(result.plan->arguments, (Strings{started.string() + "/../../dist/cli/index.js", "desktop"}));
  // The working folder is a plain parent path, without the ".." steps that the script argument
  // keeps.
  EXPECT_EQ(result.plan->working_dir, root.path().string());
}

TEST_F(Discovery, ScriptCandidatesAreTriedInOrder) {
  const fs::path started = root.folder("x/y");
  env.current_dir = {started, {}};
  env.override_value.reset();
  // Nothing is built at the root, so the first candidate, ../../dist/cli/index.js, misses. The
  // second one, a single step up, then wins over the script in the starting folder itself.
  build_agent_at("x");      // found as ../dist/cli/index.js
  build_agent_at("x/y");    // would be found as dist/cli/index.js
  root.file("bin/node", 200'000, true);
  use_path({root.path() / "bin"});
  EXPECT_EQ(discover().plan->arguments.front(), started.string() + "/../dist/cli/index.js");
}

TEST_F(Discovery, MissingScriptError) {
  // A usable node is on the PATH, so the script is the only thing absent.
  root.file("bin/node", 200'000, true);
  use_path({root.path() / "bin"});
  EXPECT_EQ(discover().error, "dist/cli/index.js not found — run `npm run build` at repo root");
}

TEST_F(Discovery, NoCurrentFolder) {
  // The text that came with the absent folder is handed on unchanged as the error.
  env.current_dir = {std::nullopt, "No such file or directory"};
  EXPECT_EQ(discover().error, "No such file or directory");

  // An override needs no current folder for its search, so the same environment now gives a plan,
  // only without a working folder.
  env.override_value = "agent --flag";
  auto result = discover();
  ASSERT_TRUE(result.plan);
  EXPECT_FALSE(result.plan->working_dir) << "the host's folder is inherited";
}

TEST(AgentWorkingDir, FirstFolderUpwardsWithBothMarkers) {
  testing::TempDir root;
  root.file("proj/package.json", 1);
  root.file("proj/src/cli", 1);  // a file counts: only existence is tested
  root.file("proj/sub/package.json", 1);  // one marker only
  // Climbing from b, the folders b and a have no marker and sub has only package.json, so proj is
  // the first with both.
  const fs::path deep = root.folder("proj/sub/a/b");
  EXPECT_EQ(agent_working_dir(deep), root.path() / "proj");
  EXPECT_EQ(agent_working_dir(root.path() / "proj"), root.path() / "proj") << "the folder itself first";

  const fs::path plain = root.folder("plain/x");
  EXPECT_EQ(agent_working_dir(plain), plain) << "no markers: the folder itself";
}

}  // namespace
}  // namespace veldrane::rpc
