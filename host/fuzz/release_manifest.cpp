// A release manifest from the network: refused as a whole or read whole; the
// package for this platform comes only with an address this updater may fetch
// and a parsed signature. The versions in it order as semantic versions do.

#include "fuzz_check.hpp"
#include "update/release_manifest.hpp"
#include "update/semantic_version.hpp"

using namespace veldrane;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const fuzz::CpuWatch watch;
  const std::string_view text = fuzz::as_text(data, size);

  const auto manifest = update::parse_manifest(text);
  for (bool allow_http : {false, true}) {
    const auto package = update::package_for_platform(text, update::this_platform(), allow_http);
    if (!package) {
      FUZZ_CHECK(!package.error().empty());
      continue;
    }
    FUZZ_CHECK(manifest && package->version == manifest->version);
    FUZZ_CHECK(update::is_fetchable_url(package->url, allow_http));
    FUZZ_CHECK(update::parse_version(package->version).has_value());
  }
  if (!manifest) FUZZ_CHECK(!manifest.error().empty());

  // The text as two versions, split at its first blank.
  const auto blank = text.find(' ');
  const std::string_view first = text.substr(0, blank);
  const std::string_view second = blank == std::string_view::npos ? std::string_view{} : text.substr(blank + 1);
  const auto a = update::parse_version(first);
  const auto b = update::parse_version(second);
  if (a) FUZZ_CHECK(update::compare_versions(*a, *a) == std::strong_ordering::equal);
  if (a && b) {
    const auto forward = update::compare_versions(*a, *b);
    const auto backward = update::compare_versions(*b, *a);
    FUZZ_CHECK((forward < 0 && backward > 0) || (forward > 0 && backward < 0) || (forward == 0 && backward == 0));
    FUZZ_CHECK(update::is_newer_version(first, second) == (forward > 0));
  }
  FUZZ_CHECK(!update::is_fetchable_url(text, false) || update::is_fetchable_url(text, true));
  return 0;
}
