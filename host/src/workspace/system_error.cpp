#include "workspace/system_error.hpp"

#include <cstring>

namespace veldrane::workspace {

std::string system_error_text(int code) {
  char buffer[256];
  return strerror_r(code, buffer, sizeof buffer);  // GNU form: returns the text
}

}  // namespace veldrane::workspace
