#pragma once
// Files dropped on the window arrive as a text/uri-list (RFC 2483); the page
// wants their local paths.

#include <string>
#include <string_view>
#include <vector>

namespace veldrane::shell {

// The local paths named by the file: URIs of a uri-list, in order. Comment
// lines, blank lines, other schemes, URIs of other hosts, malformed escapes and
// paths that are not UTF-8 are left out; "localhost" counts as this machine.
std::vector<std::string> paths_from_uri_list(std::string_view uri_list);

}  // namespace veldrane::shell
