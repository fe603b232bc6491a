#pragma once
// What the opener facility agrees to open. Links come from agent-written text,
// so only web and mail addresses go to the system; local files go by path.

#include <optional>
#include <string>
#include <string_view>

namespace veldrane::shell {

// None when the URL may be opened; else the error text (http, https and mailto only).
std::optional<std::string> url_refusal(std::string_view url);

// None when `path` is an absolute path that exists; else the error text.
// `operation` names the caller in the text.
std::optional<std::string> path_refusal(std::string_view operation, std::string_view path);

}  // namespace veldrane::shell
