// The built-in content's rules for a request: which address is ours, which
// file it names, and the content type announced for a path.

#include "fuzz_check.hpp"
#include "shell/asset_table.hpp"
#include "shell/content_type.hpp"
#include "shell/gtk/content_request.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>

using namespace veldrane;

namespace {

// Sorted by path, as the generated table is.
constexpr std::array<shell::AssetEntry, 5> kEntries{{
    {"/assets/index-3f2a.js", "", 0},
    {"/assets/index-9c1d.css", "", 0},
    {"/favicon.svg", "", 0},
    {"/fonts/inter.woff2", "", 0},
    {"/index.html", "", 0},
}};

std::string swapped_case(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    const auto u = static_cast<unsigned char>(c);
    c = static_cast<char>(std::islower(u) ? std::toupper(u) : std::tolower(u));
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const fuzz::CpuWatch watch;
  const std::string_view input = fuzz::as_text(data, size);

  const std::string_view type = shell::content_type_for(input);
  FUZZ_CHECK(!type.empty() && type.find('/') != std::string_view::npos);
  // The extension is compared without regard to case.
  FUZZ_CHECK(shell::content_type_for(swapped_case(input)) == type);

  const shell::AssetTable table(kEntries);
  if (const auto* entry = table.find(input)) {
    FUZZ_CHECK(entry->path == input || (entry->path == "/index.html" && (input.empty() || input == "/")));
  }

  // The scheme handler gets a C string: what comes before a NUL.
  const std::string uri(input.substr(0, input.find('\0')));
  if (const auto path = shell::gtk::built_in_request_path(uri.c_str())) {
    FUZZ_CHECK(uri.size() >= 10);  // at least "x://localhost"
    const auto* entry = table.find(*path);
    if (entry) FUZZ_CHECK(entry->path == *path || entry->path == "/index.html");
  }
  return 0;
}
