#pragma once
// The system's own text for an errno value, as the page shows it after a prefix.

#include <string>

namespace veldrane::workspace {

std::string system_error_text(int code);

}  // namespace veldrane::workspace
