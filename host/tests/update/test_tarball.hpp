/*
 * Turns a list of entries into the bytes of a .tar.gz, and supplies the entry list of a complete
 * release. Entries are written in the order given and their paths are passed on as they stand, so
 * a test can take the release list, alter or add entries, and pack the result. Nothing touches the
 * disk.
 */
#pragma once
// Builds gzip-compressed tar archives in memory for the install tests,
// including entries a real release never holds.

#include <archive.h>
#include <archive_entry.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace veldrane::update::testing {

// One archive member. The kind decides how content is read, and a folder ignores it.
struct TarEntry {
  enum Kind { File, Folder, Symlink, Hardlink };
  std::string path;
  std::string content;  // a file's bytes, or a link's target
  int mode = 0644;
  Kind kind = File;
};

inline std::string make_tarball(const std::vector<TarEntry>& entries) {
  archive* writer = archive_write_new();
  archive_write_set_format_pax_restricted(writer);
  archive_write_add_filter_gzip(writer);
  // libarchive writes straight into this fixed 16 MiB block, which therefore caps the compressed
  // size and must not be resized while the writer is open.
  std::vector<char> buffer(16 << 20);
  size_t used = 0;
  if (archive_write_open_memory(writer, buffer.data(), buffer.size(), &used) != ARCHIVE_OK) {
    throw std::runtime_error("archive_write_open_memory");
  }
  for (const auto& e : entries) {
    archive_entry* entry = archive_entry_new();
    archive_entry_set_pathname(entry, e.path.c_str());
    archive_entry_set_perm(entry, e.mode);
    switch (e.kind) {
      case TarEntry::File:
        archive_entry_set_filetype(entry, AE_IFREG);
        // A tar header states the size of the data after it, so the size has to be set before the
        // header is written.
        archive_entry_set_size(entry, static_cast<la_int64_t>(e.content.size()));
        break;
      case TarEntry::Folder:
        archive_entry_set_filetype(entry, AE_IFDIR);
        break;
      case TarEntry::Symlink:
        archive_entry_set_filetype(entry, AE_IFLNK);
        archive_entry_set_symlink(entry, e.content.c_str());
        break;
      case TarEntry::Hardlink:
        // A hard link has no file type of its own: it is a regular entry that names a target and
        // carries no data.
        archive_entry_set_filetype(entry, AE_IFREG);
        archive_entry_set_hardlink(entry, e.content.c_str());
        break;
    }
    archive_write_header(writer, entry);
    if (e.kind == TarEntry::File && !e.content.empty()) archive_write_data(writer, e.content.data(), e.content.size());
    archive_entry_free(entry);
  }
  // Closing flushes the compressor and the end of the archive into the buffer, so used is final
  // only after this call.
  archive_write_close(writer);
  archive_write_free(writer);
  return std::string(buffer.data(), used);
}

// The tarball of a well-formed install of `version`, in a top folder of its own.
inline std::vector<TarEntry> release_entries(const std::string& version, const std::string& program = "new program",
                                             const std::string& platform = "linux-x86_64",
                                             const std::string& kind = "tarball") {
  const std::string top = "veldrane-" + version + "-" + platform + "/";
  return {
      {top, "", 0755, TarEntry::Folder},
      {top + "install.json",
       R"({"product": "Veldrane", "version": ")" + version + R"(", "platform": ")" + platform + R"(", "kind": ")" +
           kind + R"("})"},
      {top + "bin/", "", 0755, TarEntry::Folder},
      {top + "bin/veldrane", program, 0755},
      {top + "bin/dist/cli/index.js", "// the agent\n"},
      {top + "veldrane", "#!/bin/sh\nexec \"$(dirname \"$0\")/bin/veldrane\" \"$@\"\n", 0755},
  };
}

}  // namespace veldrane::update::testing
