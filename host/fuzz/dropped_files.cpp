// Files dropped on the window, as a text/uri-list from any application: only
// absolute local paths come out, each UTF-8 without a NUL, at most one per line.

#include "fuzz_check.hpp"
#include "platform/utf8.hpp"
#include "shell/dropped_files.hpp"

#include <algorithm>

using namespace veldrane;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const fuzz::CpuWatch watch;
  const std::string_view list = fuzz::as_text(data, size);
  const auto paths = shell::paths_from_uri_list(list);
  FUZZ_CHECK(paths.size() <= static_cast<std::size_t>(std::count(list.begin(), list.end(), '\n')) + 1);
  for (const auto& path : paths) {
    FUZZ_CHECK(path.starts_with("/"));
    FUZZ_CHECK(path.find('\0') == std::string::npos);
    FUZZ_CHECK(platform::is_valid_utf8(path));
  }
  return 0;
}
