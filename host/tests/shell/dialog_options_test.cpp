/*
 * Checks how the JSON arguments of the open and save dialogs become options, and how a filter's
 * extension becomes a glob. The parser's second argument says which dialog is meant: true for
 * save. The result holds either the options or an error text, so the tests check ok() before they
 * read the options.
 */
#include "shell/dialog_options.hpp"

#include <gtest/gtest.h>

namespace veldrane::shell {
namespace {

TEST(DialogOptions, ReadsEveryOption) {
  auto open = parse_dialog_options(
      Json::parse(R"({"directory":true,"multiple":true,"title":"Switch workspace","defaultPath":"/work",
                      "filters":[{"name":"Images","extensions":["png","jpg"]}]})"),
      false);
  ASSERT_TRUE(open.ok()) << open.error();
  EXPECT_TRUE(open->directory);
  EXPECT_TRUE(open->multiple);
  EXPECT_EQ(open->title, "Switch workspace");
  EXPECT_EQ(open->default_path, "/work");
  ASSERT_EQ(open->filters.size(), 1u);
  EXPECT_EQ(open->filters[0].extensions, (std::vector<std::string>{"png", "jpg"}));

  auto save = parse_dialog_options(Json::parse(R"({"title":"Export conversation","defaultPath":"chat.md",
                                                   "filters":[{"name":"Markdown","extensions":["md"]}]})"),
                                   true);
  ASSERT_TRUE(save.ok());
  EXPECT_TRUE(save->save);
  EXPECT_FALSE(save->multiple);

  // A null title counts as not given, not as a wrong type, and a missing directory reads as false.
  auto defaults = parse_dialog_options(Json::parse(R"({"title":null})"), false);
  ASSERT_TRUE(defaults.ok());
  EXPECT_FALSE(defaults->title);
  EXPECT_FALSE(defaults->directory);
}

TEST(DialogOptions, RefusesWrongTypesByName) {
  struct Case {
    const char* args;
    bool save;
    const char* error;
  };
  // The save flag picks the prefix, dialog.open or dialog.save. The whole message is compared, so
  // its wording is part of the contract.
  for (auto [args, save, error] : {
           Case{R"({"directory":"yes"})", false, "dialog.open: directory must be a boolean"},
           Case{R"({"multiple":1})", false, "dialog.open: multiple must be a boolean"},
           Case{R"({"title":5})", true, "dialog.save: title must be a string"},
           Case{R"({"defaultPath":["/"]})", false, "dialog.open: defaultPath must be a string"},
           Case{R"({"filters":{}})", false, "dialog.open: filters must be a list"},
           Case{R"({"filters":[{"name":"x"}]})", true, "dialog.save: each filter needs a name and a list of extensions"},
           Case{R"({"filters":[{"name":"x","extensions":[3]}]})", false, "dialog.open: filter extensions must be strings"},
       }) {
    auto parsed = parse_dialog_options(Json::parse(args), save);
    EXPECT_FALSE(parsed.ok()) << args;
    EXPECT_EQ(parsed.error(), error) << args;
  }
}

TEST(ExtensionGlob, MatchesTheExtensionInAnyCase) {
  struct Case {
    std::string_view extension, glob;
  };
  // A letter becomes a set of both its cases, while digits and inner dots stay: mp4 gives
  // *.[mM][pP]4. A leading dot is dropped, or .md would ask for two dots. Brackets get a set of
  // their own, [[] and []], because a bare one would be read as glob syntax. An empty extension or
  // * matches every file.
  for (auto [extension, glob] : {Case{"png", "*.[pP][nN][gG]"}, Case{".md", "*.[mM][dD]"},
                                 Case{"mp4", "*.[mM][pP]4"}, Case{"*", "*"}, Case{"", "*"},
                                 Case{"a[b]", "*.[aA][[][bB][]]"}, Case{"tar.gz", "*.[tT][aA][rR].[gG][zZ]"}}) {
    EXPECT_EQ(extension_glob(extension), glob) << extension;
  }
}

}  // namespace
}  // namespace veldrane::shell
