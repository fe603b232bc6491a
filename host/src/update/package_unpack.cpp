/*
 * Unpacks a tar archive from a descriptor into an existing folder, with a libarchive reader
 * feeding a libarchive disk writer. Each entry's path and type are checked, its path is moved
 * below the target and its permissions are reduced before the writer sees it; its data then
 * follows block by block. The first problem ends the call, and entries already written stay in the
 * target, so the caller has to clear it away.
 */
#include "update/package_unpack.hpp"

#include <archive.h>
#include <archive_entry.h>
#include <unistd.h>

#include <memory>
#include <string_view>

namespace veldrane::update {
namespace {

struct ReadDeleter {
  void operator()(archive* a) const { archive_read_free(a); }
};
// Freeing also closes a writer that is still open, as it is on the early returns.
struct WriteDeleter {
  void operator()(archive* a) const { archive_write_free(a); }
};

// A relative path without "." or ".." steps and without empty steps.
bool is_plain_relative(std::string_view path) {
  if (path.empty() || path.front() == '/') return false;
  while (!path.empty()) {
    const auto slash = path.find('/');
    const std::string_view step = path.substr(0, slash);
    // "a//b" leaves "/b" after its first step, whose empty step is refused here. "a/b/" leaves
    // nothing after "b", so the loop ends and the path is accepted.
    if (step.empty() && slash != std::string_view::npos) return false;
    if (step == "." || step == "..") return false;
    if (slash == std::string_view::npos) break;
    path.remove_prefix(slash + 1);  // a trailing "/" (a folder entry) ends here
  }
  return true;
}

std::string archive_error(archive* a, const char* what) {
  const char* text = archive_error_string(a);
  return std::string(what) + (text ? std::string(": ") + text : std::string());
}

}  // namespace

Status unpack_package(int fd, const std::filesystem::path& target) {
  // Without symbolic links: libarchive refuses to write through any.
  std::error_code ec;
  const std::filesystem::path into = std::filesystem::canonical(target, ec);
  if (ec) return failed("cannot unpack the package: " + ec.message());
  // The descriptor may stand anywhere, for instance at the end after being written.
  if (::lseek(fd, 0, SEEK_SET) != 0) return failed("cannot read the package");
  std::unique_ptr<archive, ReadDeleter> reader(archive_read_new());
  std::unique_ptr<archive, WriteDeleter> writer(archive_write_disk_new());
  if (!reader || !writer) return failed("cannot unpack the package: out of memory");
  archive_read_support_filter_all(reader.get());
  archive_read_support_format_tar(reader.get());
  // The flag that refuses absolute paths must stay out: every path handed to the writer is
  // absolute, since it is joined to the canonical target.
  archive_write_disk_set_options(writer.get(), ARCHIVE_EXTRACT_PERM | ARCHIVE_EXTRACT_TIME |
                                                   ARCHIVE_EXTRACT_SECURE_SYMLINKS | ARCHIVE_EXTRACT_SECURE_NODOTDOT |
                                                   ARCHIVE_EXTRACT_NO_OVERWRITE);
  if (archive_read_open_fd(reader.get(), fd, 64 * 1024) != ARCHIVE_OK) {
    return failed(archive_error(reader.get(), "the package is not a readable tar archive"));
  }

  bool any = false;
  while (true) {
    archive_entry* entry = nullptr;
    const int status = archive_read_next_header(reader.get(), &entry);
    if (status == ARCHIVE_EOF) break;
    // Warnings count as damage too: only a fully clean header is accepted.
    if (status != ARCHIVE_OK) return failed(archive_error(reader.get(), "the package is damaged"));

    const char* name = archive_entry_pathname(entry);
    // A missing name becomes empty, which is_plain_relative refuses.
    const std::string_view path = name ? name : "";
    const auto type = archive_entry_filetype(entry);
    if (!is_plain_relative(path)) return failed("the package holds an entry outside its folder: " + std::string(path));
    // A hard link can carry the type of a regular file, so it needs its own test.
    if ((type != AE_IFREG && type != AE_IFDIR) || archive_entry_hardlink(entry) != nullptr) {
      return failed("the package holds an entry that is neither a file nor a folder: " + std::string(path));
    }
    // Relative to the target, never to the current folder; the check above keeps it inside.
    archive_entry_set_pathname(entry, (into / path).c_str());
    // Drops the set-id and sticky bits and write access for group and others: 04777 becomes 0755,
    // 0664 becomes 0644. `path` must not be used from here on, since it views the name just
    // replaced.
    archive_entry_set_perm(entry, archive_entry_perm(entry) & 0755);

    if (archive_write_header(writer.get(), entry) != ARCHIVE_OK) {
      return failed(archive_error(writer.get(), "cannot unpack the package"));
    }
    if (type == AE_IFREG && archive_entry_size(entry) > 0) {
      const void* block = nullptr;
      size_t size = 0;
      la_int64_t offset = 0;
      int r;
      while ((r = archive_read_data_block(reader.get(), &block, &size, &offset)) == ARCHIVE_OK) {
        // The offset is passed along because blocks of a sparse file need not be adjacent.
        if (archive_write_data_block(writer.get(), block, size, offset) != ARCHIVE_OK) {
          return failed(archive_error(writer.get(), "cannot unpack the package"));
        }
      }
      // The loop also ends on a read error; only the end-of-data status means the entry is
      // complete.
      if (r != ARCHIVE_EOF) return failed(archive_error(reader.get(), "the package is damaged"));
    }
    if (archive_write_finish_entry(writer.get()) != ARCHIVE_OK) {
      return failed(archive_error(writer.get(), "cannot unpack the package"));
    }
    any = true;
  }
  // Closing applies folder permissions and times that were put off until the contents were
  // written, so it can still fail.
  if (archive_write_close(writer.get()) != ARCHIVE_OK) {
    return failed(archive_error(writer.get(), "cannot unpack the package"));
  }
  if (!any) return failed("the package is empty");
  return succeeded();
}

}  // namespace veldrane::update
