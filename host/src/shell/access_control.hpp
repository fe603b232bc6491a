#pragma once
// Who may call what through the bridge: a pure function over the granted set.

#include <array>
#include <string>
#include <string_view>

namespace veldrane::shell {

// The host's own commands, always allowed to the built-in content.
inline constexpr std::array<std::string_view, 8> kHostCommands{
    "rpc_spawn",   "rpc_send",        "rpc_kill",        "open_in_editor",
    "list_workspace_tree", "git_status", "write_text_file", "save_clipboard_image",
};

struct AccessDecision {
  bool allowed = false;
  std::string reason;  // the error text the page receives when refused
};

// Deny by default: only calls from the built-in content's origin, and only host
// commands or operations of the granted set.
AccessDecision check(std::string_view operation, std::string_view origin);

// "scheme://host[:port]" of an address; "null" when it has none.
std::string origin_of(std::string_view uri);

}  // namespace veldrane::shell
