/*
 * Saves pasted image bytes as a new file in a private folder under the temporary directory and
 * answers with its path. The folder is created if needed, opened and checked once; the file is
 * then created relative to that open descriptor, so the folder that was checked is the one written
 * to, even if its path comes to name something else. File names come from the clock, with a
 * counter for clashes.
 */
#include "workspace/pasted_images.hpp"

#include "platform/file_descriptor.hpp"
#include "platform/utf8.hpp"
#include "workspace/file_io.hpp"
#include "workspace/system_error.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <system_error>
#include <variant>

namespace veldrane::workspace {
namespace fs = std::filesystem;
using std::chrono::system_clock;

namespace {

// Upper limit on the names tried for one image, the first without a counter.
constexpr unsigned kMaxNameAttempts = 1000;

bool is_ascii_alnum(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// The folder, open, once it is known to be this user's own and private: the
// temporary folder is shared with other users, and one who made or replaced the
// folder could read or swap what is pasted. The error text otherwise.
std::variant<platform::FileDescriptor, std::string> open_private_folder(const fs::path& dir) {
  std::error_code ec;
  // A bare folder name has no parent, and create_directories would be given an empty path.
  if (dir.has_parent_path()) {
    fs::create_directories(dir.parent_path(), ec);
    if (ec) return ec.message();
  }
  // An existing entry is accepted here because the checks below decide whether it may be used.
  if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return system_error_text(errno);
  // O_NOFOLLOW: a link in the folder's place is not the folder.
  platform::FileDescriptor folder(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!folder) {
    // Saved first, since the lstat below may change errno. That call only serves to give a link
    // its own message.
    const int error = errno;
    struct stat entry {};
    if (::lstat(dir.c_str(), &entry) == 0 && S_ISLNK(entry.st_mode)) {
      return dir.string() + " is a link, not a folder of this user's own";
    }
    // A plain file in the folder's place makes open report ENOTDIR; the user is told instead that
    // the file exists.
    return system_error_text(error == ENOTDIR ? EEXIST : error);
  }
  struct stat info {};
  // Asks the open descriptor, not the path, so the answers concern the very folder that is used
  // afterwards.
  if (::fstat(folder.get(), &info) != 0) return system_error_text(errno);
  if (info.st_uid != ::geteuid()) return dir.string() + " belongs to another user";
  // Ours but open to others (made by hand, or under another umask): closed now.
  if ((info.st_mode & 077) != 0 && ::fchmod(folder.get(), 0700) != 0) return system_error_text(errno);
  return folder;
}

}  // namespace

fs::path pasted_images_dir() {
  const char* tmp = std::getenv("TMPDIR");
  // A TMPDIR that is set but empty counts as unset.
  fs::path base = tmp && *tmp ? fs::path(tmp) : fs::path("/tmp");
  return base / kPastedImagesFolder;
}

// " .JPG " becomes "jpg", while "tar.gz" falls back to "png" because of its inner dot. With
// letters and digits alone, the extension cannot bring a path separator into the file name.
std::string image_extension(std::optional<std::string_view> requested) {
  if (!requested) return "png";
  std::string_view text = platform::trim_unicode_space(*requested);
  while (text.starts_with('.')) text.remove_prefix(1);
  if (text.empty() || text.size() > kLongestImageExtension) return "png";
  std::string out;
  for (char c : text) {
    if (!is_ascii_alnum(c)) return "png";
    out += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  }
  return out;
}

// For 1500 ms and "png", attempt 0 gives veldrane-pasted-1500.png and attempt 1 gives
// veldrane-pasted-1500-1.png.
std::string pasted_image_name(std::int64_t millis, std::string_view extension, unsigned attempt) {
  std::string name = "veldrane-pasted-" + std::to_string(millis);
  if (attempt > 0) name += "-" + std::to_string(attempt);
  name += '.';
  name += extension;
  return name;
}

CommandResult save_pasted_image(const fs::path& dir, std::string_view bytes,
                                std::optional<std::string_view> extension, system_clock::time_point now) {
  std::string ext = image_extension(extension);
  auto opened = open_private_folder(dir);
  if (auto* error = std::get_if<std::string>(&opened)) return CommandResult::failure("mkdir failed: " + *error);
  // A borrowed number: `opened` owns the descriptor and must stay alive until the last write.
  const int folder = std::get<platform::FileDescriptor>(opened).get();

  auto since_epoch = now.time_since_epoch();
  if (since_epoch < system_clock::duration::zero()) {
    return CommandResult::failure("clock error: the system clock is set before 1970-01-01");
  }
  auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(since_epoch).count();

  // create_new refuses a name that exists, so two images pasted in the same millisecond get
  // different names and neither overwrites the other. Only EEXIST leads to another attempt; other
  // errors end the loop at once.
  for (unsigned attempt = 0;; ++attempt) {
    const std::string name = pasted_image_name(millis, ext, attempt);
    auto error = write_whole_file(name, bytes, WriteMode::create_new, folder);
    // The full path is for the answer; the write itself uses the bare name within the open folder.
    const fs::path file = dir / name;
    if (!error) return CommandResult::success(platform::utf8_lossy(file.string()));
    if (error->code != EEXIST || attempt + 1 >= kMaxNameAttempts) {
      return CommandResult::failure("write failed: " + error->text);
    }
  }
}

}  // namespace veldrane::workspace
