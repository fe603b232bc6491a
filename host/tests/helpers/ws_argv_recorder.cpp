// Stands in for an editor: records the arguments it was started with, so a test
// can see exactly what arrived. Every argument is written followed by a NUL byte
// to the file named by WS_ARGV_RECORD. When WS_INFO_RECORD names a file, it
// first receives "sid <session id>\nstdin <target>\nstdout <target>\nfds <n> <n> ...\n"
// (the descriptors it inherited).
// Files appear whole (written beside and renamed), so a waiting test never reads half.

#include <dirent.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

std::string fd_target(int fd) {
  char buffer[4096];
  std::string link = "/proc/self/fd/" + std::to_string(fd);
  ssize_t n = ::readlink(link.c_str(), buffer, sizeof buffer);
  return n < 0 ? "closed" : std::string(buffer, static_cast<std::size_t>(n));
}

// Listed before any file of ours is opened, so only inherited descriptors show.
std::string open_descriptors() {
  std::string out;
  DIR* dir = ::opendir("/proc/self/fd");
  if (!dir) return out;
  int own = ::dirfd(dir);
  while (dirent* entry = ::readdir(dir)) {
    if (entry->d_name[0] == '.' || std::atoi(entry->d_name) == own) continue;
    out += ' ';
    out += entry->d_name;
  }
  ::closedir(dir);
  return out;
}

bool write_whole(const std::string& path, const std::string& content) {
  std::string partial = path + ".partial";
  {
    std::ofstream out(partial, std::ios::binary);
    out << content;
    if (!out.flush()) return false;
  }
  return std::rename(partial.c_str(), path.c_str()) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (const char* info_path = std::getenv("WS_INFO_RECORD")) {
    std::string fds = open_descriptors();
    std::string info = "sid " + std::to_string(::getsid(0)) + "\nstdin " + fd_target(0) +
                       "\nstdout " + fd_target(1) + "\nfds" + fds + "\n";
    if (!write_whole(info_path, info)) return 2;
  }
  const char* record_path = std::getenv("WS_ARGV_RECORD");
  if (!record_path) return 1;
  std::string record;
  for (int i = 0; i < argc; ++i) {
    record += argv[i];
    record += '\0';
  }
  return write_whole(record_path, record) ? 0 : 2;
}
