// `git status --porcelain -z` output from any repository: records of any bytes.
// Every entry has a known kind and a UTF-8 path that serializes as JSON.

#include "fuzz_check.hpp"
#include "platform/utf8.hpp"
#include "workspace/git_status.hpp"

#include <set>

using namespace veldrane;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const fuzz::CpuWatch watch;
  const std::string_view output = fuzz::as_text(data, size);
  static const std::set<std::string> kKinds{"untracked", "added", "deleted", "modified", "renamed"};
  const auto entries = workspace::parse_porcelain_z(output);
  // Each entry takes a record of four bytes or more (two codes, a blank, a path).
  FUZZ_CHECK(entries.size() * 4 <= size);
  for (const auto& entry : entries) {
    FUZZ_CHECK(kKinds.count(entry.kind) == 1);
    FUZZ_CHECK(!entry.path.empty() && platform::is_valid_utf8(entry.path));
    const Json json = workspace::git_status_entry_json(entry);
    const Json back = Json::parse(json.dump());  // a strict dump: throws on bad UTF-8
    FUZZ_CHECK(back == json);
  }
  return 0;
}
