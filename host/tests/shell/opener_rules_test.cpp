#include "shell/opener_rules.hpp"

#include <gtest/gtest.h>

namespace veldrane::shell {
namespace {

TEST(OpenerRules, OpensOnlyWebAndMailAddresses) {
  for (auto url : {"https://example.com/a?b#c", "http://localhost:8080", "HTTPS://EXAMPLE.COM", "mailto:a@b.c"}) {
    EXPECT_EQ(url_refusal(url), std::nullopt) << url;
  }
  struct Case {
    const char* url;
    const char* error;
  };
  for (auto [url, error] : {
           Case{"file:///etc/passwd", "opener.openUrl: scheme not allowed: file (only http, https and mailto)"},
           Case{"javascript:alert(1)", "opener.openUrl: scheme not allowed: javascript (only http, https and mailto)"},
           Case{"veldrane://localhost/index.html", "opener.openUrl: scheme not allowed: veldrane (only http, https and mailto)"},
           Case{"smb://server/share", "opener.openUrl: scheme not allowed: smb (only http, https and mailto)"},
           Case{"https:example.com", "opener.openUrl: not a URL: https:example.com"},
           Case{"/etc/passwd", "opener.openUrl: not a URL: /etc/passwd"},
           Case{"", "opener.openUrl: not a URL: "},
           Case{"-x:y", "opener.openUrl: not a URL: -x:y"},
       }) {
    EXPECT_EQ(url_refusal(url), error) << url;
  }
}

TEST(OpenerRules, PathsMustBeAbsoluteAndExist) {
  EXPECT_EQ(path_refusal("opener.openPath", "/"), std::nullopt);
  EXPECT_EQ(path_refusal("opener.openPath", "relative/file.txt"),
            "opener.openPath: not an absolute path: relative/file.txt");
  EXPECT_EQ(path_refusal("opener.revealItemInDir", ""), "opener.revealItemInDir: not an absolute path: ");
  EXPECT_EQ(path_refusal("opener.openPath", "/no/such/veldrane/file"),
            "opener.openPath: no such file or folder: /no/such/veldrane/file");
}

}  // namespace
}  // namespace veldrane::shell
