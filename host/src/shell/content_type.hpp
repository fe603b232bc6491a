#pragma once
// The content type the shell announces for a built-in file.

#include <string_view>

namespace veldrane::shell {

// By the extension of the request path, compared without regard to case;
// "application/octet-stream" when the extension is unknown. Text types name
// their charset (the page build writes UTF-8).
std::string_view content_type_for(std::string_view path);

}  // namespace veldrane::shell
