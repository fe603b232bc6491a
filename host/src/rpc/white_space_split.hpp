#pragma once
// Splitting an override command line into pieces at runs of Unicode white space.
// No quoting: a piece never holds white space.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace veldrane::rpc {

// The pieces between runs of white space, with no empty piece for leading or trailing
// white space; none when `text` is not valid UTF-8.
std::optional<std::vector<std::string>> split_at_white_space(std::string_view text);

}  // namespace veldrane::rpc
