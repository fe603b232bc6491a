// Who may call what: the origin the shell derives from an address, and the
// deny-by-default check over the granted set. Input: an address, a line feed,
// an operation name.

#include "fuzz_check.hpp"
#include "shell/access_control.hpp"
#include "shell/app_identity.hpp"
#include "shell/facility_operations.hpp"

#include <algorithm>
#include <cctype>

using namespace veldrane;

namespace {

bool is_granted(std::string_view operation) {
  return std::find(shell::kHostCommands.begin(), shell::kHostCommands.end(), operation) !=
             shell::kHostCommands.end() ||
         std::any_of(shell::kFacilityOperations.begin(), shell::kFacilityOperations.end(),
                     [&](const shell::FacilityOperation& op) { return op.name == operation; });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const fuzz::CpuWatch watch;
  const std::string_view input = fuzz::as_text(data, size);
  const auto split = input.find('\n');
  const std::string_view uri = input.substr(0, split);
  const std::string_view operation = split == std::string_view::npos ? std::string_view{} : input.substr(split + 1);

  const std::string origin = shell::origin_of(uri);
  // An origin is "null" or scheme://authority, lower case, with no path, query,
  // fragment or credentials; deriving it again changes nothing.
  if (origin != "null") {
    const auto scheme_end = origin.find("://");
    FUZZ_CHECK(scheme_end != std::string::npos && scheme_end > 0);
    FUZZ_CHECK(origin.find_first_of("/?#@", scheme_end + 3) == std::string::npos);
    FUZZ_CHECK(std::none_of(origin.begin(), origin.end(), [](unsigned char c) { return std::isupper(c); }));
    FUZZ_CHECK(shell::origin_of(origin) == origin);
  }

  for (std::string_view from : {std::string_view(origin), shell::kAppOrigin}) {
    const auto decision = shell::check(operation, from);
    FUZZ_CHECK(decision.allowed == (from == shell::kAppOrigin && is_granted(operation)));
    FUZZ_CHECK(decision.allowed == decision.reason.empty());
  }
  return 0;
}
