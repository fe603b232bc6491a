/*
 * Checks that text meant for a notification is escaped, so that tags in it show as written.
 */
#include "shell/notification_text.hpp"

#include <gtest/gtest.h>

namespace veldrane::shell {
namespace {

TEST(NotificationText, MarkupShowsAsText) {
  // Each character is escaped once: the & of a new &lt; must not itself become &amp;.
  EXPECT_EQ(escape_markup(R"(<b>done</b> & <a href="file:///etc/passwd">it's</a> <img src="/x.png"/>)"),
            "&lt;b&gt;done&lt;/b&gt; &amp; &lt;a href=&quot;file:///etc/passwd&quot;&gt;it&apos;s&lt;/a&gt; "
            "&lt;img src=&quot;/x.png&quot;/&gt;");
  EXPECT_EQ(escape_markup("plain text, ünïcode ✓"), "plain text, ünïcode ✓");
  EXPECT_EQ(escape_markup(""), "");
}

}  // namespace
}  // namespace veldrane::shell
