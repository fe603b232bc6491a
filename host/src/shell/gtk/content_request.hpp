#pragma once
// Which built-in file an address of our scheme asks for. Apart from the scheme
// handler so a fuzzing harness can feed it any address without a web view.

#include <optional>
#include <string>

namespace veldrane::shell::gtk {

// The request path of `uri` ("/index.html", "/assets/..."), as the asset table
// looks it up; none when the address is not one of the built-in content's
// (another host, or not an address at all).
std::optional<std::string> built_in_request_path(const char* uri);

}  // namespace veldrane::shell::gtk
