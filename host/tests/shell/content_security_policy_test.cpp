/*
 * Pins the exact text of the built-in policy, so a changed directive, source or script hash fails
 * here until the expected string follows. The second test hands assemble_csp small lists of its
 * own, which checks the joining apart from the real policy.
 */
#include "shell/content_security_policy.hpp"

#include <gtest/gtest.h>

namespace veldrane::shell {
namespace {

TEST(ContentSecurityPolicy, IsAssembledInOrderWithTheScriptHashes) {
  EXPECT_EQ(content_security_policy(),
            "default-src 'self'; "
            "img-src 'self' data: veldrane: veldrane://localhost; "
            "font-src 'self' data:; "
            "style-src 'self' 'unsafe-inline'; "
            "script-src 'self' 'sha256-OQPRNgoZpG4EyXcCUJpXZActohQksBQ2x/cN2MLmlaQ=' "
            "'sha256-nY4mHdRwT7PFMzdO/zP03TqsF0Pozx7IrNfsi1ma/HM='; "
            "connect-src 'self' veldrane: veldrane://localhost; "
            "base-uri 'none'; form-action 'none'; object-src 'none'");
}

TEST(ContentSecurityPolicy, HashesJoinOnlyScriptSrcWhereverItStands) {
  std::vector<CspDirective> directives{{"script-src", {"'self'"}}, {"default-src", {"'none'"}}};
  std::vector<std::string_view> hashes{"'sha256-a'", "'sha256-b'"};
  EXPECT_EQ(assemble_csp(directives, hashes), "script-src 'self' 'sha256-a' 'sha256-b'; default-src 'none'");
  // Hashes extend a script-src that is already listed; they never create one, so no directives
  // give an empty policy.
  EXPECT_EQ(assemble_csp({}, hashes), "");
}

}  // namespace
}  // namespace veldrane::shell
