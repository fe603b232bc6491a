/*
 * Checks the rules for what the page may hand to the desktop's default applications. Addresses go
 * through url_to_open, which returns either the URL to open or an error. Paths are judged in two
 * steps: path_refusal looks at form and existence, then inspect_file gathers facts from which
 * launch_refusal decides. Both refusal functions return nothing when the path may pass.
 */
#include "shell/opener_rules.hpp"

#include "../rpc/temp_dir.hpp"

#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>

namespace veldrane::shell {
namespace {

TEST(OpenerRules, OpensOnlyWebAndMailAddresses) {
  struct Opened {
    const char* url;
    const char* opened;
  };
  // Web addresses pass unchanged, with query, fragment and letter case. A mailto address is cut at
  // the first ? or #, while several recipients joined by commas stay.
  for (auto [url, opened] : {
           Opened{"https://example.com/a?b#c", "https://example.com/a?b#c"},
           Opened{"http://localhost:8080", "http://localhost:8080"},
           Opened{"HTTPS://EXAMPLE.COM", "HTTPS://EXAMPLE.COM"},
           Opened{"mailto:a@b.c", "mailto:a@b.c"},
           Opened{"mailto:a@b.c,d@e.f", "mailto:a@b.c,d@e.f"},
           // Only the recipients: no attachment, no other header, no prepared text.
           Opened{"mailto:a@b.c?attach=/etc/passwd", "mailto:a@b.c"},
           Opened{"MAILTO:a@b.c?subject=hi&body=x&cc=d@e.f&attachment=file:///home", "MAILTO:a@b.c"},
           Opened{"mailto:a@b.c#frag", "mailto:a@b.c"},
       }) {
    const OpenableUrl result = url_to_open(url);
    EXPECT_EQ(result.url, opened) << url;
    EXPECT_EQ(result.error, "") << url;
  }
  struct Refused {
    const char* url;
    const char* error;
  };
  // A known scheme is not enough: https:example.com lacks the // and is not a URL. In the last row
  // the recipient stands only in the query, which is dropped, so no address is left.
  for (auto [url, error] : {
           Refused{"file:///etc/passwd", "opener.openUrl: scheme not allowed: file (only http, https and mailto)"},
           Refused{"javascript:alert(1)", "opener.openUrl: scheme not allowed: javascript (only http, https and mailto)"},
           Refused{"veldrane://localhost/index.html", "opener.openUrl: scheme not allowed: veldrane (only http, https and mailto)"},
           Refused{"smb://server/share", "opener.openUrl: scheme not allowed: smb (only http, https and mailto)"},
           Refused{"https:example.com", "opener.openUrl: not a URL: https:example.com"},
           Refused{"/etc/passwd", "opener.openUrl: not a URL: /etc/passwd"},
           Refused{"", "opener.openUrl: not a URL: "},
           Refused{"-x:y", "opener.openUrl: not a URL: -x:y"},
           Refused{"mailto:?to=a@b.c&attach=/etc/passwd", "opener.openUrl: no address in mailto:?to=a@b.c&attach=/etc/passwd"},
       }) {
    const OpenableUrl result = url_to_open(url);
    EXPECT_EQ(result.url, std::nullopt) << url;
    EXPECT_EQ(result.error, error) << url;
  }
}

TEST(OpenerRules, PathsMustBeAbsoluteAndExist) {
  // A folder passes this check; opening one is refused later, by launch_refusal. The first
  // argument only names the call in the message.
  EXPECT_EQ(path_refusal("opener.openPath", "/"), std::nullopt);
  EXPECT_EQ(path_refusal("opener.openPath", "relative/file.txt"),
            "opener.openPath: not an absolute path: relative/file.txt");
  EXPECT_EQ(path_refusal("opener.revealItemInDir", ""), "opener.revealItemInDir: not an absolute path: ");
  EXPECT_EQ(path_refusal("opener.openPath", "/no/such/veldrane/file"),
            "opener.openPath: no such file or folder: /no/such/veldrane/file");
}

// Files the default application would run instead of show, by name, by permission
// and by content, following links to what they lead to; documents go through.
TEST(OpenerRules, DocumentsOpenProgramsAndLaunchersDoNot) {
  rpc::testing::TempDir dir;
  // Creates a file in the temporary folder and returns its path, so a table row can make its own
  // file. Without the flag the file gets no execute permission.
  auto write = [&](const char* name, std::string_view content, bool executable = false) {
    const auto path = dir.path() / name;
    std::ofstream(path, std::ios::binary) << content;
    if (executable) ::chmod(path.c_str(), 0755);
    return path.string();
  };
  struct Case {
    std::string path;
    bool opens;
  };
  // The link has the name of a document, so it can be refused only by looking at the program it
  // leads to.
  const std::string link_to_program = (dir.path() / "notes-link.txt").string();
  // The literal is split after \x7F because a hex escape takes every hex digit that follows, and
  // the E of ELF is one.
  const std::string program = write("tool", "\x7F" "ELF\x02\x01", true);
  std::filesystem::create_symlink(program, link_to_program);
  // Most refused rows isolate one reason: data.csv has a plain name and content but is executable,
  // run-me.txt is given away by its #! line, and install.sh by its name alone. The content ends at
  // the first NUL, so the MZ files hold three bytes.
  const Case cases[] = {
      {write("notes.txt", "plain notes\n"), true},
      {write("README.md", "# Title\n"), true},
      {write("photo.PNG", "\x89PNG\r\n"), true},
      {write("empty.log", ""), true},
      {(dir.path() / "sub").string(), false},  // a folder
      {"/etc/passwd", true},                   // a document; where it may be opened is the page's call
      {program, false},
      {link_to_program, false},
      {write("run-me.txt", "#!/bin/sh\nrm -rf ~\n"), false},
      {write("app.desktop", "[Desktop Entry]\nExec=xterm\n"), false},
      {write("tool.JAR", "PK\x03\x04"), false},
      {write("setup.exe", "MZ\x90\x00"), false},
      {write("no-extension", "MZ\x90\x00"), false},
      {write("install.sh", "echo hi\n"), false},
      {write("data.csv", "a,b\n", /*executable=*/true), false},
      {write("script.py", "print(1)\n"), false},
      {write("Launch.AppImage", "\x7F" "ELF"), false},
  };
  // The table only named this folder; it has to exist before the loop inspects it.
  std::filesystem::create_directory(dir.path() / "sub");
  for (const auto& c : cases) {
    std::string head;
    const auto facts = inspect_file(c.path, head);
    ASSERT_TRUE(facts) << c.path;
    const auto refusal = launch_refusal("opener.openPath", c.path, *facts);
    if (c.opens) {
      EXPECT_EQ(refusal, std::nullopt) << c.path;
    } else {
      ASSERT_TRUE(refusal) << c.path << " would be opened";
      // Either wording will do, but it must carry the path as it was given: for the link that is
      // the link's own path, not its target's.
      const bool named = *refusal == "opener.openPath: not a file: " + c.path ||
                         *refusal == "opener.openPath: a program or launcher is not opened: " + c.path;
      EXPECT_TRUE(named) << *refusal;
    }
  }
}

}  // namespace
}  // namespace veldrane::shell
