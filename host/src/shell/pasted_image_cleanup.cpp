#include "shell/pasted_image_cleanup.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <system_error>
#include <thread>

namespace veldrane::shell {

namespace fs = std::filesystem;

void clean_pasted_images(const fs::path& folder, std::chrono::system_clock::time_point now) {
  // Only a folder of this user's own: in another user's (or behind a link) there
  // is nothing of ours to remove.
  struct stat info {};
  if (::lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::geteuid()) return;
  std::error_code ec;
  fs::directory_iterator entries(folder, ec);
  if (ec) return;
  // A clock this close to the epoch cannot tell an old file from a new one.
  const bool clock_usable = now.time_since_epoch() >= kPastedImageMaxAge;
  const auto cutoff = now - kPastedImageMaxAge;
  for (; entries != fs::directory_iterator(); entries.increment(ec)) {
    if (ec) return;
    if (!clock_usable) continue;
    const auto& entry = *entries;
    std::error_code entry_ec;
    // symlink_status: a link is judged as a link, never by its target.
    if (!fs::is_regular_file(entry.symlink_status(entry_ec)) || entry_ec) continue;
    auto modified = fs::last_write_time(entry.path(), entry_ec);
    if (entry_ec) continue;
    if (std::chrono::file_clock::to_sys(modified) < cutoff) {
      fs::remove(entry.path(), entry_ec);
    }
  }
}

void start_pasted_image_cleanup(fs::path folder) {
  try {
    std::thread([folder = std::move(folder)] {
      clean_pasted_images(folder, std::chrono::system_clock::now());
    }).detach();
  } catch (const std::system_error&) {
    // The clean-up is a courtesy; without a thread it is skipped this run.
  }
}

}  // namespace veldrane::shell
