/*
 * Checks the lookup of built-in content by request path and its decompression, on a small table
 * whose entries share one compressed page.
 */
#include "shell/asset_table.hpp"

#include <gtest/gtest.h>

namespace veldrane::shell {
namespace {

using namespace std::string_view_literals;

// "<!doctype html><title>Veldrane</title>\n", brotli-compressed.
constexpr auto kPage =
    "\x1b\x26\x00\xf8\x8d\x94\xae\xae\x42\x28\xad\xd8\xdc\x3a\x8c\xac\x4c\x4e\x16\xf2\x8b\x30\x89\x81\x0a\x9c\x1c\x45\x39\x77"sv;

// The last field is the length after decompression: the page has 38 visible characters and blanks
// plus a line feed, 39 bytes.
const AssetEntry kEntries[] = {
    {"/assets/app-1a2b.js", kPage, 39},
    {"/assets/font.woff2", kPage, 39},
    {"/index.html", kPage, 39},
};

TEST(AssetTable, FindsExactRequestPathsAndTheRoot) {
  AssetTable table(kEntries);
  // Compares addresses, so find must return a pointer into the array given to the table, not to a
  // copy.
  EXPECT_EQ(table.find("/index.html"), &kEntries[2]);
  EXPECT_EQ(table.find("/"), &kEntries[2]);
  EXPECT_EQ(table.find(""), &kEntries[2]);
  EXPECT_EQ(table.find("/assets/font.woff2"), &kEntries[1]);
  // Near misses: a shortened name, no leading slash, a bare folder, and a ".." that is not
  // resolved.
  for (auto missing : {"/index.htm", "index.html", "/assets/", "/assets/font.woff", "/../index.html", "/zzz"}) {
    EXPECT_EQ(table.find(missing), nullptr) << missing;
  }
}

TEST(AssetTable, DecompressesToTheOriginalBytes) {
  auto bytes = decompress(kEntries[2]);
  ASSERT_TRUE(bytes.ok()) << bytes.error();
  EXPECT_EQ(bytes.value(), "<!doctype html><title>Veldrane</title>\n");
}

TEST(AssetTable, CorruptEntriesFailWithTheirPath) {
  // Data cut after 12 bytes, a stated length of 38 for 39 bytes, and bytes that are no brotli
  // stream all give the same error.
  for (const AssetEntry& entry : {AssetEntry{"/truncated.js", kPage.substr(0, 12), 39},
                                  AssetEntry{"/wrong-size.js", kPage, 38},
                                  AssetEntry{"/garbage.js", "not brotli at all"sv, 39}}) {
    auto bytes = decompress(entry);
    EXPECT_FALSE(bytes.ok()) << entry.path;
    EXPECT_EQ(bytes.error(), "corrupt built-in content: " + std::string(entry.path));
  }
}

}  // namespace
}  // namespace veldrane::shell
