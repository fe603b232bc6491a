/*
 * Pins down who may call what: check decides on an operation name together with the caller's
 * origin, and origin_of reduces an address to such an origin. The granted names are read from the
 * host's own tables, while refusals are listed by hand with their full text.
 */
#include "shell/access_control.hpp"

#include "shell/facility_operations.hpp"

#include <gtest/gtest.h>

namespace veldrane::shell {
namespace {

constexpr std::string_view kApp = "veldrane://localhost";

TEST(AccessControl, HostCommandsAreAlwaysAllowedToTheApp) {
  for (auto command : kHostCommands) {
    EXPECT_TRUE(check(command, kApp).allowed) << command;
  }
}

// Walks the table itself, so an operation added there is covered without a change here.
TEST(AccessControl, EveryListedFacilityOperationIsAllowed) {
  for (const auto& op : kFacilityOperations) {
    EXPECT_TRUE(check(op.name, kApp).allowed) << op.name;
  }
}

struct Refusal {
  std::string_view operation;
  // Written out in full instead of being built from the name, so the exact text the caller gets is
  // fixed.
  std::string_view reason;
};

class AccessControlRefuses : public testing::TestWithParam<Refusal> {};

TEST_P(AccessControlRefuses, WithATextNamingTheOperation) {
  auto decision = check(GetParam().operation, kApp);
  EXPECT_FALSE(decision.allowed);
  EXPECT_EQ(decision.reason, GetParam().reason);
}

// The name is quoted back untouched: "window.minimize " with its trailing blank gives two blanks
// before "not".
INSTANTIATE_TEST_SUITE_P(
    OutsideTheGrantedSet, AccessControlRefuses,
    testing::Values(Refusal{"window.setSize", "window.setSize not allowed"},
                    Refusal{"window.setPosition", "window.setPosition not allowed"},
                    Refusal{"window.setFullscreen", "window.setFullscreen not allowed"},
                    Refusal{"window.hide", "window.hide not allowed"},
                    Refusal{"window.destroy", "window.destroy not allowed"},
                    Refusal{"process.exit", "process.exit not allowed"},
                    Refusal{"windowState.saveWindowState", "windowState.saveWindowState not allowed"},
                    Refusal{"windowState.restoreState", "windowState.restoreState not allowed"},
                    Refusal{"shell.execute", "shell.execute not allowed"},
                    Refusal{"fs.readFile", "fs.readFile not allowed"},
                    // Names are exact: no case folding, no prefixes.
                    Refusal{"Window.minimize", "Window.minimize not allowed"},
                    Refusal{"window.minimize ", "window.minimize  not allowed"},
                    Refusal{"window", "window not allowed"},
                    Refusal{"rpc_spawn2", "rpc_spawn2 not allowed"},
                    Refusal{"", " not allowed"}));

TEST(AccessControl, RefusesEveryOtherOriginEvenForHostCommands) {
  // The origin is compared as a whole, so a port or a longer host name that merely begins like the
  // app's is refused. "null" is also what origin_of gives for addresses without a usable origin.
  for (std::string_view origin : {"veldrane://evil", "http://localhost", "https://localhost", "null", "",
                                  "veldrane://localhost:8080", "veldrane://localhost.evil.com"}) {
    auto decision = check("rpc_spawn", origin);
    EXPECT_FALSE(decision.allowed) << origin;
    // The reason names the origin and not the operation, even though rpc_spawn is a command the
    // app itself may call.
    EXPECT_EQ(decision.reason, "call refused: origin " + std::string(origin) + " is not the built-in content");
    EXPECT_FALSE(check("window.minimize", origin).allowed) << origin;
  }
}

TEST(OriginOf, KeepsSchemeAndAuthorityOnly) {
  struct Case {
    std::string_view uri, origin;
  };
  for (auto [uri, origin] : {Case{"veldrane://localhost/index.html", "veldrane://localhost"},
                             Case{"veldrane://localhost", "veldrane://localhost"},
                             Case{"VELDRANE://LocalHost/x?y#z", "veldrane://localhost"},
                             Case{"veldrane://localhost?q", "veldrane://localhost"},
                             Case{"https://user:pw@example.com:8443/a", "https://example.com:8443"},
                             Case{"veldrane://evil@localhost/", "veldrane://localhost"},
                             Case{"about:blank", "null"},
                             Case{"data:text/html,hi", "null"},
                             Case{"file:///etc/passwd", "null"},
                             Case{"", "null"}}) {
    EXPECT_EQ(origin_of(uri), origin) << uri;
  }
}

}  // namespace
}  // namespace veldrane::shell
