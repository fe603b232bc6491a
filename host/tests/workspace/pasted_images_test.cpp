/*
 * Checks how a pasted image reaches the disk: the choice of extension and folder, the accepted
 * forms of the bytes, the file name and the permissions. The fixture points TMPDIR into a
 * temporary folder and goes through the JSON command, which answers with the path of the saved
 * file. The remaining save tests call save_pasted_image with their own folder and time, so that
 * name clashes, clock errors and folder ownership can be set up exactly.
 */
#include "workspace/pasted_images.hpp"
#include "workspace/workspace_commands.hpp"

#include "test_files.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace veldrane::workspace {
namespace {

using test::TempFolder;
namespace fs = std::filesystem;
using std::chrono::system_clock;
using namespace std::string_literals;

// Outer white space and leading dots are removed and letters made lower case, so "  ..WebP \t"
// gives webp. What remains must be one to eight ASCII letters or digits, or the answer is png:
// 12345678 passes with eight characters, 123456789 fails with nine.
TEST(ImageExtension, KeepsOnlyShortAlphanumericExtensions) {
  const std::vector<std::pair<std::optional<std::string>, std::string>> cases = {
      {std::nullopt, "png"},
      {"jpg", "jpg"},
      {".JPEG", "jpeg"},
      {"  ..WebP \t", "webp"},
      {"12345678", "12345678"},
      {"123456789", "png"},
      {"verylongext", "png"},
      {"image/png", "png"},
      {"../../etc/x", "png"},
      {"svg+xml", "png"},
      {"", "png"},
      {"...", "png"},
      {"j pg", "png"},
      {"jpé", "png"},
      {"jp\0g"s, "png"},
  };
  for (const auto& [requested, expected] : cases) {
    // Stays without a value for the nullopt case, so a missing extension is tested apart from an
    // empty one.
    std::optional<std::string_view> view;
    if (requested) view = *requested;
    EXPECT_EQ(image_extension(view), expected) << (requested ? *requested : "(null)");
  }
}

TEST(PastedImagesDir, LivesInTheTemporaryFolder) {
  {
    // The inner block ends this override before the next one begins, so each restores the value it
    // found.
    test::ScopedEnv tmp("TMPDIR", "/var/tmp/somewhere");
    EXPECT_EQ(pasted_images_dir(), fs::path("/var/tmp/somewhere/veldrane-pasted-images"));
  }
  // An empty TMPDIR counts as not set, which leads to /tmp and not to a path relative to the
  // current folder.
  test::ScopedEnv tmp("TMPDIR", "");
  EXPECT_EQ(pasted_images_dir(), fs::path("/tmp/veldrane-pasted-images"));
}

class SaveClipboardImage : public ::testing::Test {
 protected:
  // Must come first, as the other two members are built from it. The folder nested/tmp is not
  // created here, so a save has to make the missing parents as well.
  TempFolder tmp;
  fs::path folder = tmp / "nested/tmp/veldrane-pasted-images";
  test::ScopedEnv tmpdir{"TMPDIR", (tmp / "nested/tmp").string()};
};

TEST_F(SaveClipboardImage, SavesTheBytesUnderATimeStampedName) {
  // Holds a zero byte and bytes that are not valid UTF-8, so any handling of the image as text
  // would show in the comparison.
  const std::string bytes = "\x89PNG\r\n\x1a\n\0\xff"s;
  Json byte_values = Json::array();
  // The loop variable is unsigned because a signed char would put 0x89 into the array as -119
  // instead of 137.
  for (unsigned char b : bytes) byte_values.push_back(b);

  // The clock is read on both sides of the call, so the time in the name can be bounded without
  // being known.
  auto before = system_clock::now();
  CommandResult result = save_clipboard_image(Json{{"bytes", byte_values}, {"extension", ".JPEG"}});
  auto after = system_clock::now();
  ASSERT_TRUE(result.ok) << result.error;

  fs::path saved = result.value.get<std::string>();
  EXPECT_EQ(saved.parent_path(), folder);
  EXPECT_EQ(test::read_file(saved), bytes);
  // The name is "veldrane-pasted-" and the wall clock in milliseconds.
  std::string name = saved.filename().string();
  ASSERT_TRUE(name.starts_with("veldrane-pasted-") && name.ends_with(".jpeg")) << name;
  // The prefix has 16 characters and .jpeg has 5, so a name of 34 characters leaves 13 digits for
  // the time.
  long long millis = std::stoll(name.substr(16, name.size() - 16 - 5));
  // The bounds are cut to whole milliseconds like the name; with finer bounds, a save in the same
  // millisecond as the first reading could look too early.
  auto ms = [](system_clock::time_point t) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count();
  };
  EXPECT_GE(millis, ms(before));
  EXPECT_LE(millis, ms(after));

  // The folder holds what users paste, so only they may look into it.
  EXPECT_EQ(fs::status(folder).permissions() & fs::perms::all, fs::perms::owner_all);
  // Masking with perms::all leaves just the read, write and execute bits: 0700 for the folder
  // above and 0600 for the file.
  EXPECT_EQ(fs::status(saved).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
}

// An unusable extension does not fail the save, it only changes the name to .png. The parent check
// shows that ../../x did not move the file out of the folder. An absent extension and an empty
// byte array are accepted too.
TEST_F(SaveClipboardImage, FallsBackToPngForExtensionsThatCouldCarryAPath) {
  for (Json extension : {Json("image/png"), Json(""), Json(nullptr), Json("verylongext"), Json("../../x")}) {
    CommandResult result = save_clipboard_image(Json{{"bytes", {1, 2, 3}}, {"extension", extension}});
    ASSERT_TRUE(result.ok) << result.error;
    fs::path saved = result.value.get<std::string>();
    EXPECT_EQ(saved.parent_path(), folder) << extension;
    EXPECT_EQ(saved.extension(), ".png") << extension;
  }
  CommandResult without = save_clipboard_image(Json{{"bytes", Json::array()}});
  ASSERT_TRUE(without.ok) << without.error;
  EXPECT_EQ(fs::path(without.value.get<std::string>()).extension(), ".png");
}

// The page sends the bytes as base64 text: a third more than the image, where a
// JSON number per byte took about four times as much and a long parse.
TEST_F(SaveClipboardImage, AcceptsBase64Bytes) {
  // Sixteen base64 characters stand for 12 bytes, less 2 for the two padding signs, which matches
  // the 10 bytes expected below.
  CommandResult result = save_clipboard_image(Json{{"bytes", "iVBORw0KGgoA/w=="}, {"extension", "png"}});
  ASSERT_TRUE(result.ok) << result.error;
  EXPECT_EQ(test::read_file(result.value.get<std::string>()), "\x89PNG\r\n\x1a\n\0\xff"s);
}

TEST_F(SaveClipboardImage, AcceptsBinaryBytes) {
  CommandResult result = save_clipboard_image(
      Json{{"bytes", Json::binary({0x47, 0x49, 0x46, 0x00})}, {"extension", "gif"}});
  ASSERT_TRUE(result.ok) << result.error;
  EXPECT_EQ(test::read_file(result.value.get<std::string>()), "GIF\0"s);
}

// A taken name gets a counter before the extension, so the second png ends in -1.png. The jpg
// keeps the plain name, because the whole file name has to clash, not just the time.
TEST(SavePastedImage, KeepsBothImagesPastedInTheSameMillisecond) {
  TempFolder dir;
  auto now = system_clock::time_point(std::chrono::milliseconds(1700000000123));
  CommandResult first = save_pasted_image(dir.path(), "first", "png", now);
  CommandResult second = save_pasted_image(dir.path(), "second", "png", now);
  CommandResult other = save_pasted_image(dir.path(), "other", "jpg", now);
  ASSERT_TRUE(first.ok && second.ok && other.ok);

  EXPECT_EQ(first.value, (dir / "veldrane-pasted-1700000000123.png").string());
  EXPECT_EQ(second.value, (dir / "veldrane-pasted-1700000000123-1.png").string());
  EXPECT_EQ(other.value, (dir / "veldrane-pasted-1700000000123.jpg").string());
  EXPECT_EQ(test::read_file(first.value.get<std::string>()), "first");
  EXPECT_EQ(test::read_file(second.value.get<std::string>()), "second");
}

// A link planted under the next name must not lead the write to another file.
TEST(SavePastedImage, NeverWritesThroughALink) {
  TempFolder dir, elsewhere;
  test::write_file(elsewhere / "victim", "precious");
  auto now = system_clock::time_point(std::chrono::milliseconds(5));
  // The link holds exactly the name that a time of 5 milliseconds produces, so the save has to
  // treat it as taken and move on to -1.
  fs::create_symlink(elsewhere / "victim", dir / "veldrane-pasted-5.png");

  CommandResult result = save_pasted_image(dir.path(), "image", "png", now);
  ASSERT_TRUE(result.ok) << result.error;
  EXPECT_EQ(result.value, (dir / "veldrane-pasted-5-1.png").string());
  EXPECT_EQ(test::read_file(elsewhere / "victim"), "precious");
}

TEST(SavePastedImage, FailsBeforeTheEpochAndWhenTheFolderCannotBeMade) {
  TempFolder dir;
  auto before_epoch = system_clock::time_point(std::chrono::milliseconds(-1));
  CommandResult clock = save_pasted_image(dir / "images", "x", "png", before_epoch);
  EXPECT_FALSE(clock.ok);
  EXPECT_TRUE(clock.error.starts_with("clock error: ")) << clock.error;
  // is_empty throws when the path does not exist, so this also shows that the folder is made
  // before the time is refused.
  EXPECT_TRUE(fs::is_empty(dir / "images"));

  // A plain file in place of the parent gives one error, and a plain file in place of the folder
  // itself gives the other.
  test::write_file(dir / "a file", "");
  CommandResult mkdir = save_pasted_image(dir / "a file/images", "x", "png", system_clock::now());
  EXPECT_EQ(mkdir.error, "mkdir failed: Not a directory");
  CommandResult taken = save_pasted_image(dir / "a file", "x", "png", system_clock::now());
  EXPECT_EQ(taken.error, "mkdir failed: File exists");
}

// The folder sits in the shared temporary folder: one another user made (or a link
// another user planted) is refused, so that user cannot read or swap what is pasted;
// our own folder left open to others is closed before anything is saved in it.
TEST(SavePastedImage, UsesOnlyAPrivateFolderOfThisUsersOwn) {
  TempFolder dir, elsewhere;
  const auto now = system_clock::now();

  const fs::path loose = dir / "loose";
  // The umask can narrow the mode of a new folder, so the chmod that follows is what surely opens
  // it to everyone.
  fs::create_directory(loose);
  ::chmod(loose.c_str(), 0777);
  CommandResult saved = save_pasted_image(loose, "x", "png", now);
  ASSERT_TRUE(saved.ok) << saved.error;
  EXPECT_EQ(fs::status(loose).permissions() & fs::perms::all, fs::perms::owner_all);

  const fs::path link = dir / "link";
  fs::create_symlink(elsewhere.path(), link);
  EXPECT_EQ(save_pasted_image(link, "x", "png", now).error,
            "mkdir failed: " + link.string() + " is a link, not a folder of this user's own");
  EXPECT_TRUE(fs::is_empty(elsewhere.path()));

  // A folder of another user: made here as root, else the system's own /tmp-like folder.
  fs::path foreign = dir / "foreign";
  if (::geteuid() == 0) {
    fs::create_directory(foreign);
    ::chmod(foreign.c_str(), 0777);
    ASSERT_EQ(::chown(foreign.c_str(), 65534, 65534), 0);
  } else {
    foreign = "/tmp";
  }
  // /tmp usually holds other files, so the number of entries is compared before and after instead
  // of expecting none.
  const auto before = std::distance(fs::directory_iterator(foreign), fs::directory_iterator());
  EXPECT_EQ(save_pasted_image(foreign, "x", "png", now).error,
            "mkdir failed: " + foreign.string() + " belongs to another user");
  EXPECT_EQ(std::distance(fs::directory_iterator(foreign), fs::directory_iterator()), before);
}

}  // namespace
}  // namespace veldrane::workspace
